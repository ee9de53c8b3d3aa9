// Which PC keyboard (scan code set 1) key a browser key event stands for. The
// event's `code` names the key's position, its `key` what the user's layout shows:
// letters go by the layout, every other key by its position.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host_support/real_time.h"
#include "platform/machine/pc_keyboard.h"

// False for keys the PC keyboard has no single code for.
bool web_pc_key_for(const std::string& code, const std::string& key, PcKey& pc);

// Whether a key press is the page's while the canvas has focus (the program gets it
// and the browser does not): every key the program gets, and F12. Anything with
// Ctrl or Meta stays the browser's, and so do Alt+Left and Alt+Right (back and
// forward); the program reads neither.
bool web_key_taken(const std::string& code, const std::string& key, bool ctrl, bool alt, bool meta);

// What a browser key event means, by the shared tracker: scan-code bytes for the
// keyboard controller, a shot (F12, which the machine never sees), or nothing.
class WebKeyboard : public RealTimeKeys {
public:
    enum class Action { none, post, save_shot };
    struct Result {
        Action action = Action::none;
        std::vector<std::uint8_t> bytes;  // to post, whatever the action
    };

    // `repeat`: the browser's key repeat.
    Result key(const std::string& code, const std::string& key, bool down, bool repeat, MachineTime now);

private:
    std::map<std::string, int> ids_;  // the tracker's id for each `code` met
};
