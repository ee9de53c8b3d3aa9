// What the two real-time hosts, the window and the browser, share: machine time
// anchored to the wall clock, the names of the shots F12 saves, and the key
// tracker behind each one's own key names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_support/key_tracker.h"
#include "platform/machine.h"

// When machine time is due on a host's wall clock, in nanoseconds of its own steady
// clock. Machine time 0 is due at the first call.
class WallClockAnchor {
public:
    // Further behind than this (a stall, a suspended laptop, a background tab), the
    // machine starts again from now instead of running fast to catch up.
    static constexpr MachineTime MAX_LAG = 100 * MS;

    // The wall time at which machine time `now` is due, `wall` being this moment's.
    // Later than MAX_LAG, it is due at once, and the times after it from now on.
    std::int64_t due(MachineTime now, std::int64_t wall);

private:
    bool anchored_ = false;
    std::int64_t anchor_ = 0;  // the wall time of machine time 0
};

// The first of kelmosa-001.png to kelmosa-999.png that names nothing in the current
// folder, or empty when none is left.
std::string free_shot_name();

// The tracker as each real-time host's keyboard holds it; the host turns its own key
// events into the tracker's (its `key`), and the rest is the same for both.
class RealTimeKeys {
public:
    std::vector<std::uint8_t> due(MachineTime now) { return keys_.due(now); }
    MachineTime next_due() const { return keys_.next_due(); }
    // Every key down comes up, as when the host loses focus.
    std::vector<std::uint8_t> release_all(MachineTime now) { return keys_.release_all(now); }

protected:
    KeyTracker keys_;
};
