// The system's own keyboard handler, the one vector 9 holds at start: it reads each
// scan code from port 60h into the BIOS keyboard buffer as a character, for the
// console, and ends the interrupt at port 20h.
#include <deque>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

namespace {
std::deque<char> bios_buffer;
bool left_shift = false;
bool right_shift = false;
bool after_e0 = false;

// US layout, scan code set 1: unshifted and shifted characters.
constexpr char NORMAL[0x3A] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', '\b', '\t',
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', '\r', 0,  'a',  's',
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,  '\\', 'z', 'x', 'c',  'v',
    'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,   ' '};
constexpr char SHIFTED[0x3A] = {
    0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', '\b', '\t',
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', '\r', 0,  'A',  'S',
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0,   '|', 'Z', 'X', 'C',  'V',
    'B', 'N', 'M', '<', '>', '?', 0,   '*', 0,   ' '};

bool is_printable(char c) { return c >= ' ' && c <= '~'; }

void translate(std::uint8_t byte) {
    if (byte == 0xE0) {
        after_e0 = true;
        return;
    }
    const bool prefixed = after_e0;
    after_e0 = false;
    const std::uint8_t code = byte & 0x7F;
    const bool make = byte < 0x80;
    if (code == 0x2A) left_shift = make;
    if (code == 0x36) right_shift = make;
    if (!make || code >= 0x3A) return;
    if (prefixed && code != 0x1C && code != 0x35) return;  // grey keys other than Enter and /
    const char c = (left_shift || right_shift) ? SHIFTED[code] : NORMAL[code];
    if (c == 0) return;
    if (is_printable(c) && host_posts_text()) return;
    bios_buffer.push_back(c);
}
}  // namespace

void reset_system_keyboard() {
    bios_buffer.clear();
    left_shift = right_shift = after_e0 = false;
}

void system_keyboard_handler() {
    translate(read_port(KEYBOARD_DATA_PORT));
    write_port(PIC_COMMAND_PORT, PIC_END_OF_INTERRUPT);
}

void bios_buffer_push(char character) { bios_buffer.push_back(character); }
bool bios_buffer_empty() { return bios_buffer.empty(); }
char bios_buffer_pop() {
    const char c = bios_buffer.front();
    bios_buffer.pop_front();
    return c;
}
