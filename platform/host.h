// The host interface: the whole of what a host does for the machine. Each host
// (window/, headless/) implements it; only the machine calls it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/video_modes.h"

using MachineTime = std::int64_t;  // nanoseconds since the machine started

class Host {
public:
    virtual ~Host() = default;

    // The earliest machine time at which the host wants to be asked again
    // (poll), or INT64_MAX when it has nothing planned.
    virtual MachineTime next_deadline() = 0;

    // Machine time has reached `now`. The host posts whatever input has arrived
    // by then (machine_post_key_byte, machine_post_text).
    virtual void poll(MachineTime now) = 0;

    // The display refreshes at `now`: show machine_screen() with machine_dac().
    // A host that runs in real time waits here until the wall clock reaches `now`.
    virtual void refresh(MachineTime now) = 0;

    // The video mode was set (MODE_13H or MODE_03H). A host with no display of
    // its own may ignore it.
    virtual void video_mode_changed(int /*mode*/) {}

    // One event of the trace, in the order they happen. Only a host that writes a
    // trace needs it.
    virtual void trace(MachineTime /*now*/, std::string_view /*event*/) {}
};
