// The system's own keyboard handler, the one vector 9 holds at start: it reads each
// scan code from port 60h, puts the character the US layout gives it in the BIOS
// keyboard buffer for the console, and ends the interrupt at port 20h.
#include <deque>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/machine/pc_keyboard.h"
#include "platform/services.h"

namespace {
std::deque<char> bios_buffer;
bool left_shift = false;
bool right_shift = false;
bool after_e0 = false;

bool is_printable(char c) { return c >= ' ' && c <= '~'; }

void translate(std::uint8_t byte) {
    if (byte == PC_KEY_PREFIX) {
        after_e0 = true;
        return;
    }
    const PcKey key{static_cast<std::uint8_t>(byte & ~PC_KEY_BREAK), after_e0};
    after_e0 = false;
    const bool make = (byte & PC_KEY_BREAK) == 0;
    if (key.code == PC_LEFT_SHIFT) left_shift = make;
    if (key.code == PC_RIGHT_SHIFT) right_shift = make;
    if (!make) return;
    const PcKeyboardKey* typed = pc_key_sending(key);
    if (typed == nullptr) return;
    const char c = (left_shift || right_shift) ? typed->shifted : typed->normal;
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
