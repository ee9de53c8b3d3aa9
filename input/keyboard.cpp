#include "input/keyboard.h"

#include "platform/services.h"

KeyTables key_tables;
volatile std::uint8_t (&held)[128] = key_tables.held;
volatile std::uint8_t (&pressed)[128] = key_tables.pressed;

InterruptHandler old_keyboard_vector = nullptr;

namespace {
constexpr std::uint16_t KEYBOARD_DATA_PORT = 0x60;
constexpr std::uint16_t PIC_COMMAND_PORT = 0x20;
constexpr std::uint8_t END_OF_INTERRUPT = 0x20;
constexpr int KEYBOARD_VECTOR = 9;
}  // namespace

// Every byte counts as a scan code, prefixes included: E0h acts as the break code
// of 60h, so a grey arrow updates the same entries as its keypad twin.
void keyboard_isr() {
    disable_interrupts();
    const std::uint8_t byte = read_port(KEYBOARD_DATA_PORT);
    const std::uint8_t code = byte & 0x7F;
    if (byte < 0x80) {
        // auto-repeat makes of a key already down change nothing
        if (held[code] == 0) {
            held[code] = 1;
            pressed[code] = 1;
        }
    } else {
        held[code] = 0;
    }
    write_port(PIC_COMMAND_PORT, END_OF_INTERRUPT);
    enable_interrupts();
}

// The tables are cleared before the hook, so a press right after it survives.
void install_keyboard() {
    for (int code = 0; code < 128; ++code) held[code] = 0;
    for (int code = 0; code < 128; ++code) pressed[code] = 0;
    old_keyboard_vector = get_interrupt_vector(KEYBOARD_VECTOR);
    set_interrupt_vector(KEYBOARD_VECTOR, keyboard_isr);
}

void remove_keyboard() {
    set_interrupt_vector(KEYBOARD_VECTOR, old_keyboard_vector);
}
