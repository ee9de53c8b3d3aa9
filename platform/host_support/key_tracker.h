// The keys that are down, and what each key event means, for a host that names keys
// its own way: the host turns its key names into PcKeys and an id per position, and
// this turns the events into scan-code bytes for the keyboard controller.
//
// The program reads its key tables once a pass, and a pass is one refresh, so the
// tracker keeps to refreshes of machine time:
// - a key that comes up less than a refresh after its make reached the machine has
//   its break held back until then, so that even the shortest tap is seen once, and
//   a tap is over a refresh later whatever the program was doing (the title copies
//   no frame for seconds);
// - Shift with an arrow makes steps instead: the arrow's make for a refresh, then its
//   break for a refresh, so that each step moves the crosshair one pixel.
// F12 is a shot, which the machine never sees.
//
// The rules are one pure function, next_key_state; KeyTracker keeps the state.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/machine.h"
#include "platform/machine/pc_keyboard.h"

// Shift+arrow steps: the first at the press, then at the typematic rate while held.
constexpr MachineTime TYPEMATIC_DELAY = 250 * MS;
constexpr MachineTime TYPEMATIC_PERIOD = SECOND / 15;

// The earliest time the break of a key whose make reached the machine at `make` may
// follow it: a refresh later, and past the first refresh at or after the make, so
// that exactly one of the program's passes finds the key held.
MachineTime break_due(MachineTime make);

enum class KeyAction { none, post, save_shot, host_key };

// Everything the tracker knows. Ids are the host's names for key positions.
struct KeyState {
    struct Held {
        PcKey pc;                      // the code its make sent
        MachineTime break_due = 0;     // its break may go from then on
        bool released = false;         // up, its break held back
        bool stepping = false;         // a Shift+arrow: its steps are the tracker's
        MachineTime next_repeat = 0;   // stepping: the next typematic step
    };
    std::map<int, Held> held;
    std::set<int> kept_back;           // down, but their press was the host's
    std::deque<PcKey> steps;           // Shift+arrow steps not made yet
    bool step_down = false;            // the machine sees step_key down
    PcKey step_key;
    MachineTime step_ready = 0;        // the next make or break of a step waits for it
};

// One thing that happens to the tracker, at machine time `now`.
struct KeyInput {
    enum class Kind {
        key,          // a key event
        time,         // a time point: whatever is due goes out
        release_all,  // the host lost the keyboard: every key comes up
    };
    Kind kind = Kind::time;
    MachineTime now = 0;
    // Kind::key. `id`: the same for a key's down, repeats and up. `pc`: what the key
    // sends as the layout stands, none for a key with no single code. `repeat`: the
    // host's key repeat. `host_key`: a fresh press of it is the host's own, and the
    // key is kept back from the machine until it comes up.
    int id = 0;
    std::optional<PcKey> pc;
    bool down = false;
    bool repeat = false;
    bool host_key = false;
};

struct KeyStep {
    KeyState state;
    KeyAction action = KeyAction::none;
    std::vector<std::uint8_t> bytes;  // for the keyboard controller, whatever the action
};

// The tracker's rules: the state after `input`, and what goes out.
KeyStep next_key_state(KeyState state, const KeyInput& input);
// When something will next be due without any input, or INT64_MAX.
MachineTime next_key_deadline(const KeyState& state);

// The tracker for a host: the state, and the inputs in the form the hosts have them.
class KeyTracker {
public:
    using Action = KeyAction;
    struct Result {
        Action action = Action::none;
        std::vector<std::uint8_t> bytes;  // to post, whatever the action
    };

    Result key(int id, const PcKey* pc, bool down, bool repeat, bool host_key, MachineTime now);
    // What is due at a time point: held-back breaks and Shift+arrow steps.
    std::vector<std::uint8_t> due(MachineTime now);
    MachineTime next_due() const { return next_key_deadline(state_); }
    // Every key down comes up, as when the host loses focus.
    std::vector<std::uint8_t> release_all(MachineTime now);

private:
    Result apply(const KeyInput& input);
    KeyState state_;
};
