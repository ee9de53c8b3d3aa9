// Which PC keyboard (scan code set 1) key an SDL key event stands for. Letters go
// by what the key shows on the user's layout, every other key by its position.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

#include "platform/host_support/real_time.h"
#include "platform/machine/pc_keyboard.h"

// False for keys the PC keyboard has no single code for.
bool pc_key_for(SDL_Scancode scancode, SDL_Keycode keycode, PcKey& key);

// What an SDL key event means, by the shared tracker, with the window's own key:
// Alt+Enter toggles fullscreen, and its Enter is kept back from the machine.
class KeyboardTracker : public RealTimeKeys {
public:
    enum class Action { none, post, save_shot, toggle_fullscreen };
    struct Result {
        Action action = Action::none;
        std::vector<std::uint8_t> bytes;  // to post, whatever the action
    };

    // One SDL key event. `repeat`: the host's key repeat; `alt`: either Alt is down.
    Result key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, bool repeat, bool alt,
               MachineTime now);
};
