// The keys of a PC keyboard in scan code set 1, with the characters the US layout
// gives them: the system's keyboard handler, the script's key names and its typing,
// and the window's letters all read this one table.
#pragma once

#include <cstdint>
#include <string_view>

constexpr std::uint8_t PC_KEY_PREFIX = 0xE0;  // comes before the code of a grey key
constexpr std::uint8_t PC_KEY_BREAK = 0x80;   // set in the code when a key comes up
constexpr std::uint8_t PC_LEFT_SHIFT = 0x2A;
constexpr std::uint8_t PC_RIGHT_SHIFT = 0x36;

// What a key sends: its make code, after E0h for a grey key.
struct PcKey {
    std::uint8_t code = 0;  // the make code; the break code is code | 80h
    bool extended = false;  // sent after an E0h prefix
};

// One row of the table.
struct PcKeyboardKey {
    PcKey key;
    const char* name;  // what a script calls it, or null
    char normal;       // what it types on the US layout, 0 for nothing
    char shifted;      // the same with Shift down
};

// The bytes of the key's make or break: 1 or 2. `bytes` holds at least 2.
int pc_key_bytes(const PcKey& key, bool down, std::uint8_t* bytes);

// The key a script names, in any case; null for a name it does not know.
const PcKeyboardKey* pc_key_named(std::string_view name);

// The key that types `character`, and whether it takes Shift: of two, the one of
// the main block. Null when no key types it.
const PcKeyboardKey* pc_key_typing(char character, bool& shift);

// The key that sends `key`; null when the table has none.
const PcKeyboardKey* pc_key_sending(const PcKey& key);
