// Builds small 256-colour PCX files for tests: 8 bits, one plane, runs kept within
// each scan line, the 0Ch marker and the 768-byte palette at the end.
#pragma once

#include <cstdint>
#include <vector>

// `pixels` is width x height bytes, row-major; `rgb` is 768 bytes of 8-bit red,
// green, blue (the reader keeps their top 6 bits). The width must be even.
std::vector<std::uint8_t> encode_pcx(int width, int height, const std::vector<std::uint8_t>& pixels,
                                     const std::vector<std::uint8_t>& rgb);

// A picture whose every pixel differs from its neighbours: the colour at (x, y) is
// 1 + (x * 7 + y * 13 + seed) mod 255, never 0, so a shifted or mis-cropped byte shows.
std::vector<std::uint8_t> patterned_pixels(int width, int height, int seed);
// 256 colours of 8-bit red, green, blue that differ from one seed to the next.
std::vector<std::uint8_t> patterned_palette(int seed);
