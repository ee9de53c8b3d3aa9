// The program's own keyboard interrupt handler and the two tables it keeps.
#pragma once

#include <cstdint>

#include "platform/services.h"

// Indexed by scan code. held: 1 from a key's make code to its break code.
// pressed: set by each new make code and kept until a loop consumes it.
// volatile: the handler changes them between any two tests of a loop.
struct KeyTables {
    volatile std::uint8_t held[128];
    volatile std::uint8_t pressed[128];
};

extern KeyTables key_tables;
extern volatile std::uint8_t (&held)[128];
extern volatile std::uint8_t (&pressed)[128];

extern InterruptHandler old_keyboard_vector;

void keyboard_isr();
void install_keyboard();
void remove_keyboard();
