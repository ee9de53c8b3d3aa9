// Which PC keyboard (scan code set 1) key an SDL key event stands for. Letters go
// by what the key shows on the user's layout, every other key by its position.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "platform/machine.h"
#include "platform/pc_keyboard.h"

// False for keys the PC keyboard has no single code for.
bool pc_key_for(SDL_Scancode scancode, SDL_Keycode keycode, PcKey& key);

// When a key event or a time point happens: the machine's time, and how many
// frames had been copied onto the screen by then.
struct KeyMoment {
    MachineTime now = 0;
    std::uint64_t frames = 0;
};

// Shift+arrow steps: the first at the press, then at the typematic rate while held.
constexpr MachineTime TYPEMATIC_DELAY = 250 * MS;
constexpr MachineTime TYPEMATIC_PERIOD = SECOND / 15;

// The keys that are down, and what each key event means: scan-code bytes for the
// keyboard controller, or one of the host's own keys, which the machine never sees
// (F12 saves a shot; Alt+Enter toggles fullscreen and its Enter is kept back).
//
// The program reads keys once a frame, so the tracker keeps to frames:
// - a key released before a frame was copied after its make has its break held
//   back until one has, so that even the shortest tap is seen;
// - Shift with an arrow makes steps instead: the arrow's make for one frame, then
//   its break for one frame, so that each step moves the crosshair one pixel.
class KeyboardTracker {
public:
    enum class Action { none, post, save_shot, toggle_fullscreen };
    struct Result {
        Action action = Action::none;
        std::vector<std::uint8_t> bytes;  // to post, whatever the action
    };

    // One SDL key event. `repeat`: the host's key repeat; `alt`: either Alt is down.
    Result key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, bool repeat, bool alt,
               KeyMoment at);
    // What is due at a time point: breaks held back until a frame saw their make,
    // and Shift+arrow steps.
    std::vector<std::uint8_t> due(KeyMoment at);
    // When the next Shift+arrow repeat is due, or INT64_MAX.
    MachineTime next_due() const;
    // Break codes for every key down, as when the window loses focus; then none is.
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
    void post_break(const PcKey& pc, std::vector<std::uint8_t>& out) const;

    std::map<SDL_Scancode, Held> held_;
    std::set<SDL_Scancode> kept_back_;  // down, but their press was the host's
    std::deque<PcKey> steps_;           // Shift+arrow steps not made yet
    bool step_down_ = false;            // the machine sees step_key_ down
    PcKey step_key_;
    std::uint64_t step_ready_frame_ = 0;  // the next make or break of a step waits for it
};
