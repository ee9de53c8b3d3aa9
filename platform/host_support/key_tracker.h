// The keys that are down, and what each key event means, for a host that names keys
// its own way: the host turns its key names into PcKeys and an id per position, and
// this turns the events into scan-code bytes for the keyboard controller.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "platform/machine.h"
#include "platform/machine/pc_keyboard.h"

// When a key event or a time point happens: the machine's time, and how many
// frames had been copied onto the screen by then.
struct KeyMoment {
    MachineTime now = 0;
    std::uint64_t frames = 0;
};

// Shift+arrow steps: the first at the press, then at the typematic rate while held.
constexpr MachineTime TYPEMATIC_DELAY = 250 * MS;
constexpr MachineTime TYPEMATIC_PERIOD = SECOND / 15;

// F12 is a shot, which the machine never sees.
//
// The program reads keys once a frame, so the tracker keeps to frames:
// - a key released before a frame was copied after its make has its break held
//   back until one has, so that even the shortest tap is seen;
// - Shift with an arrow makes steps instead: the arrow's make for one frame, then
//   its break for one frame, so that each step moves the crosshair one pixel.
class KeyTracker {
public:
    enum class Action { none, post, save_shot, host_key };
    struct Result {
        Action action = Action::none;
        std::vector<std::uint8_t> bytes;  // to post, whatever the action
    };

    // One key event. `id`: the host's name for the key's position, the same for its
    // down, repeats and up. `pc`: what the key sends as the layout stands, or null for
    // a key the PC keyboard has no single code for. `repeat`: the host's key repeat.
    // `host_key`: a fresh press of it is the host's own (host_key), and the key is
    // kept back from the machine until it comes up.
    Result key(int id, const PcKey* pc, bool down, bool repeat, bool host_key, KeyMoment at);
    // What is due at a time point: breaks held back until a frame saw their make,
    // and Shift+arrow steps.
    std::vector<std::uint8_t> due(KeyMoment at);
    // When the next Shift+arrow repeat is due, or INT64_MAX.
    MachineTime next_due() const;
    // Break codes for every key down, as when the host loses focus; then none is.
    std::vector<std::uint8_t> release_all();

private:
    struct Held {
        PcKey pc;                     // the code its make sent
        std::uint64_t make_frame = 0; // frames copied when its make was posted
        bool released = false;        // up, its break held back
        bool stepping = false;        // a Shift+arrow: its steps are the tracker's
        MachineTime next_repeat = 0;
    };
    bool shift_down() const;

    std::map<int, Held> held_;
    std::set<int> kept_back_;  // down, but their press was the host's
    std::deque<PcKey> steps_;  // Shift+arrow steps not made yet
    bool step_down_ = false;   // the machine sees step_key_ down
    PcKey step_key_;
    std::uint64_t step_ready_frame_ = 0;  // the next make or break of a step waits for it
};
