// The host interface: the whole of what a host does for the machine. Each host
// (window/, headless/) implements it; only the machine calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/video_modes.h"

using MachineTime = std::int64_t;  // nanoseconds since the machine started

// What came of one of the program's file calls, for a host that tells the user.
struct FileEvent {
    enum class Kind {
        opened,      // opened for reading
        not_opened,  // could not be opened for reading
        saved,       // created, written and closed whole
        not_saved,   // could not be created, or not written whole
    };
    Kind kind = Kind::opened;
    std::string_view name = {};             // as the program gave it
    std::string_view path = {};             // the file used, as opened
    int error = 0;                          // errno, when it failed
    std::string_view searched = {};         // not_opened: the folders looked in, ", " between
    std::size_t colours = 0;                // not_opened: a picture of more colours than the screen's 256
    const std::uint8_t* content = nullptr;  // saved: the bytes written
    std::size_t bytes = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // The earliest machine time at which the host wants to be asked again
    // (poll), or INT64_MAX when it has nothing planned.
    virtual MachineTime next_deadline() = 0;

    // Machine time has reached `now`, at every refresh and deadline. The host posts
    // whatever input has arrived by then (machine_post_key_byte, machine_post_text).
    // A host that runs in real time waits here until the wall clock reaches `now`.
    virtual void poll(MachineTime now) = 0;

    // The display refreshed at `now`: show machine_screen() with machine_dac() as
    // they stand. Called at the first time point after that refresh, so that a frame
    // copied at it, and what the program printed straight after, are shown with it.
    virtual void refresh(MachineTime now) = 0;

    // The video mode was set (MODE_13H or MODE_03H). A host with no display of
    // its own may ignore it.
    virtual void video_mode_changed(int /*mode*/) {}

    // One event of the trace, in the order they happen. Only a host that writes a
    // trace needs it.
    virtual void trace(MachineTime /*now*/, std::string_view /*event*/) {}

    // A file call's outcome, right after its trace event. Only a host that tells
    // the user needs it.
    virtual void file_event(const FileEvent& /*event*/) {}

    // The speaker started, stopped or changed pitch (machine_speaker_hz()): a host
    // that plays it can wake its sound at once.
    virtual void speaker_changed(double /*hz*/) {}
};
