// The keyboard controller (data port 60h) with its queue of scan-code bytes, the
// interrupt controller's IRQ 1 (command port 20h), the interrupt flag and the
// interrupt vector table.
#include <deque>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

namespace {
// A byte from the keyboard, or a character the host's layout made of a key.
struct QueuedInput {
    bool is_text;
    std::uint8_t value;
};

std::deque<QueuedInput> queue;  // unbounded: no input is dropped
std::uint8_t data_latch = 0;
bool irq_in_service = false;
bool interrupts_enabled = true;
InterruptHandler vectors[256] = {};
bool vectors_ready = false;

constexpr int KEYBOARD_VECTOR = 9;

void ready_vectors() {
    if (!vectors_ready) {
        vectors[KEYBOARD_VECTOR] = system_keyboard_handler;
        vectors_ready = true;
    }
}
}  // namespace

void reset_keyboard_controller() {
    queue.clear();
    data_latch = 0;
    irq_in_service = false;
    interrupts_enabled = true;
    for (InterruptHandler& v : vectors) v = nullptr;
    vectors_ready = false;
}

void machine_post_key_byte(std::uint8_t byte) {
    queue.push_back({false, byte});
    quiet_stretch_ends();
}
void machine_post_text(char character) {
    queue.push_back({true, static_cast<std::uint8_t>(character)});
    quiet_stretch_ends();
}

bool keyboard_input_waiting() { return !queue.empty(); }

std::uint8_t keyboard_data_port() { return data_latch; }
void pic_end_of_interrupt() { irq_in_service = false; }

void disable_interrupts() { interrupts_enabled = false; }
void enable_interrupts() { interrupts_enabled = true; }

InterruptHandler get_interrupt_vector(int number) {
    ready_vectors();
    return vectors[number & 0xFF];
}

void set_interrupt_vector(int number, InterruptHandler handler) {
    ready_vectors();
    vectors[number & 0xFF] = handler;
}

// One interrupt per byte, in order. Text from the host's layout is what the
// system's handler would have stored; the program's handler never sees it.
void deliver_keyboard_interrupts() {
    ready_vectors();
    while (interrupts_enabled && !irq_in_service && !queue.empty()) {
        const QueuedInput input = queue.front();
        queue.pop_front();
        if (input.is_text) {
            if (vectors[KEYBOARD_VECTOR] == system_keyboard_handler) {
                bios_buffer_push(static_cast<char>(input.value));
            }
            continue;
        }
        data_latch = input.value;
        irq_in_service = true;
        vectors[KEYBOARD_VECTOR]();
    }
}
