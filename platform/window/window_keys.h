// Which PC keyboard (scan code set 1) key an SDL key event stands for. Letters go
// by what the key shows on the user's layout, every other key by its position.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/pc_keyboard.h"

// False for keys the PC keyboard has no single code for.
bool pc_key_for(SDL_Scancode scancode, SDL_Keycode keycode, PcKey& key);

// The keys that are down, and what each key event means: scan-code bytes for the
// keyboard controller, or one of the host's own keys, which the machine never sees
// (F12 saves a shot; Alt+Enter toggles fullscreen and its Enter is kept back).
class KeyboardTracker {
public:
    enum class Action { none, post, save_shot, toggle_fullscreen };
    struct Result {
        Action action = Action::none;
        std::vector<std::uint8_t> bytes;  // for post
    };

    // One SDL key event. `repeat`: the host's key repeat; `alt`: either Alt is down.
    Result key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, bool repeat, bool alt);
    // Break codes for every key down, as when the window loses focus; then none is.
    std::vector<std::uint8_t> release_all();

private:
    std::map<SDL_Scancode, PcKey> held_;  // each with the code its make sent
    std::set<SDL_Scancode> kept_back_;    // down, but their press was the host's
};
