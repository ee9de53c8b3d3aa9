// The 8x8 glyphs of the BIOS text output, for printable ASCII (20h to 7Eh). Each
// glyph is 8 rows, top first; bit 7 of a row is its leftmost pixel.
#pragma once

#include <cstdint>

constexpr int FONT_FIRST = 0x20;
constexpr int FONT_LAST = 0x7E;

extern const std::uint8_t font8x8[FONT_LAST - FONT_FIRST + 1][8];
