// The program's coordinates and sizes are signed 16-bit words: a sum wraps as it did
// in a 16-bit register.
#pragma once

#include <cstdint>

inline std::int16_t add16(std::int16_t a, int b) { return static_cast<std::int16_t>(a + b); }
