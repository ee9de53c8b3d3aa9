// 8-bit Windows bitmaps: uncompressed, bottom-up, all 256 palette entries as given.
#pragma once

#include <cstdint>
#include <vector>

// `pixels` is width x height indices, the top row first; `palette` 768 bytes of RGB.
std::vector<std::uint8_t> bmp_file(int width, int height, const std::uint8_t* pixels, const std::uint8_t* palette);
