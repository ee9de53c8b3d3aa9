/*
 * Finds keys by name, by character or by scan code with a linear search of one constant table, and
 * turns a key into the bytes it sends. A lookup returns the first row that fits, so the order of
 * the rows decides which key wins. The pointers returned lead into the table itself: they stay
 * valid for the whole run and the caller frees nothing. A row found by name or character carries
 * the key that pc_key_bytes encodes, while pc_key_sending goes from a decoded key back to its
 * characters. Nothing is remembered between calls, so callers track Shift and the prefix
 * themselves.
 */
#include "platform/machine/pc_keyboard.h"

#include <strings.h>

#include <cstring>

namespace {
// The main block and the keypad in code order, then the grey keys that matter here.
// The main block comes first, so a character it types is found there before the
// keypad. The only grey keys that type are Enter and /.
constexpr PcKeyboardKey KEYS[] = {
    {{0x01, false}, "Esc", 27, 27},
    {{0x02, false}, "1", '1', '!'},
    {{0x03, false}, "2", '2', '@'},
    {{0x04, false}, "3", '3', '#'},
    {{0x05, false}, "4", '4', '$'},
    {{0x06, false}, "5", '5', '%'},
    {{0x07, false}, "6", '6', '^'},
    {{0x08, false}, "7", '7', '&'},
    {{0x09, false}, "8", '8', '*'},
    {{0x0A, false}, "9", '9', '('},
    {{0x0B, false}, "0", '0', ')'},
    {{0x0C, false}, nullptr, '-', '_'},
    {{0x0D, false}, nullptr, '=', '+'},
    {{0x0E, false}, "Backspace", '\b', '\b'},
    {{0x0F, false}, "Tab", '\t', '\t'},
    {{0x10, false}, "Q", 'q', 'Q'},
    {{0x11, false}, "W", 'w', 'W'},
    {{0x12, false}, "E", 'e', 'E'},
    {{0x13, false}, "R", 'r', 'R'},
    {{0x14, false}, "T", 't', 'T'},
    {{0x15, false}, "Y", 'y', 'Y'},
    {{0x16, false}, "U", 'u', 'U'},
    {{0x17, false}, "I", 'i', 'I'},
    {{0x18, false}, "O", 'o', 'O'},
    {{0x19, false}, "P", 'p', 'P'},
    {{0x1A, false}, nullptr, '[', '{'},
    {{0x1B, false}, nullptr, ']', '}'},
    {{0x1C, false}, "Enter", '\r', '\r'},
    {{0x1D, false}, "Ctrl", 0, 0},
    {{0x1E, false}, "A", 'a', 'A'},
    {{0x1F, false}, "S", 's', 'S'},
    {{0x20, false}, "D", 'd', 'D'},
    {{0x21, false}, "F", 'f', 'F'},
    {{0x22, false}, "G", 'g', 'G'},
    {{0x23, false}, "H", 'h', 'H'},
    {{0x24, false}, "J", 'j', 'J'},
    {{0x25, false}, "K", 'k', 'K'},
    {{0x26, false}, "L", 'l', 'L'},
    {{0x27, false}, nullptr, ';', ':'},
    {{0x28, false}, nullptr, '\'', '"'},
    {{0x29, false}, nullptr, '`', '~'},
    {{PC_LEFT_SHIFT, false}, "Shift", 0, 0},
    {{0x2B, false}, nullptr, '\\', '|'},
    {{0x2C, false}, "Z", 'z', 'Z'},
    {{0x2D, false}, "X", 'x', 'X'},
    {{0x2E, false}, "C", 'c', 'C'},
    {{0x2F, false}, "V", 'v', 'V'},
    {{0x30, false}, "B", 'b', 'B'},
    {{0x31, false}, "N", 'n', 'N'},
    {{0x32, false}, "M", 'm', 'M'},
    {{0x33, false}, nullptr, ',', '<'},
    {{0x34, false}, nullptr, '.', '>'},
    {{0x35, false}, nullptr, '/', '?'},
    {{PC_RIGHT_SHIFT, false}, nullptr, 0, 0},
    {{0x37, false}, nullptr, '*', '*'},  // the keypad's *
    {{0x38, false}, "Alt", 0, 0},
    {{0x39, false}, "Space", ' ', ' '},
    {{0x3B, false}, "F1", 0, 0},
    {{0x3C, false}, "F2", 0, 0},
    {{0x3D, false}, "F3", 0, 0},
    {{0x3E, false}, "F4", 0, 0},
    {{0x3F, false}, "F5", 0, 0},
    {{0x40, false}, "F6", 0, 0},
    {{0x41, false}, "F7", 0, 0},
    {{0x42, false}, "F8", 0, 0},
    {{0x43, false}, "F9", 0, 0},
    {{0x44, false}, "F10", 0, 0},
    // The keypad's arrows are its 8, 4, 6 and 2, with Num Lock on or off.
    {{0x48, false}, "KeypadUp", 0, 0},
    {{0x4B, false}, "KeypadLeft", 0, 0},
    {{0x4D, false}, "KeypadRight", 0, 0},
    {{0x50, false}, "KeypadDown", 0, 0},
    {{0x57, false}, "F11", 0, 0},
    {{0x58, false}, "F12", 0, 0},
    {{0x1C, true}, "KeypadEnter", '\r', '\r'},
    {{0x35, true}, nullptr, '/', '/'},  // the keypad's /
    {{0x38, true}, "RightAlt", 0, 0},
    {{0x48, true}, "Up", 0, 0},
    {{0x4B, true}, "Left", 0, 0},
    {{0x4D, true}, "Right", 0, 0},
    {{0x50, true}, "Down", 0, 0},
};
}  // namespace

int pc_key_bytes(const PcKey& key, bool down, std::uint8_t* bytes) {
    int n = 0;
    // The prefix goes out on press and release alike: Up sends E0h 48h, then E0h C8h, where
    // KeypadUp sends 48h, then C8h.
    if (key.extended) bytes[n++] = PC_KEY_PREFIX;
    bytes[n++] = down ? key.code : static_cast<std::uint8_t>(key.code | PC_KEY_BREAK);
    return n;
}

const PcKeyboardKey* pc_key_named(std::string_view name) {
    for (const PcKeyboardKey& k : KEYS) {
        // Nameless rows drop out before strlen could read a null. Equal lengths are required
        // because strncasecmp stops at the length of `name`: without that test "E" would match
        // "Esc", and an empty name would match the first row.
        if (k.name != nullptr && std::strlen(k.name) == name.size() &&
            strncasecmp(k.name, name.data(), name.size()) == 0) {
            return &k;
        }
    }
    return nullptr;
}

const PcKeyboardKey* pc_key_typing(char character, bool& shift) {
    // Keys that type nothing hold 0 in both columns, so a search for 0 would stop at Ctrl. `shift`
    // is left unwritten whenever the result is null.
    if (character == 0) return nullptr;
    for (const PcKeyboardKey& k : KEYS) {
        if (k.normal == character || k.shifted == character) {
            // '*' is met first on the 8 key and so takes Shift, although the keypad types it
            // without. Enter has '\r' in both columns and gives false.
            shift = k.normal != character;
            return &k;
        }
    }
    return nullptr;
}

const PcKeyboardKey* pc_key_sending(const PcKey& key) {
    for (const PcKeyboardKey& k : KEYS) {
        // The code alone is ambiguous: 1Ch is Enter, and KeypadEnter after the prefix. It must be
        // a make code, since no row has bit 7 set.
        if (k.key.code == key.code && k.key.extended == key.extended) return &k;
    }
    return nullptr;
}
