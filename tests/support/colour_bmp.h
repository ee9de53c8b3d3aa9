// True-colour BMPs for the tests, as Windows writes them: a 40-byte header,
// bottom-up rows padded to whole words, blue before green before red.
#pragma once

#include <cstdint>
#include <vector>

// `rgba` is width x height x 4; at 24 bits the fourth byte of each pixel is left
// out, at 32 it is written as the pixel's fourth byte. `fields` writes a 32-bit
// file as bit fields with these red, green and blue masks.
std::vector<std::uint8_t> colour_bmp(int width, int height, const std::vector<std::uint8_t>& rgba, int bits,
                                     const std::vector<std::uint32_t>& fields = {});
