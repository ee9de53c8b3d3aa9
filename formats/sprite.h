// Sprite files: a 16-bit width, a 16-bit height (little-endian), then the width x
// height pixel bytes, row by row.
#pragma once

#include <cstdint>

constexpr int SPRITE_SIZE_BYTES = 4;

struct SpriteSize {
    std::int16_t width;
    std::int16_t height;
};

// The width and height words that open a sprite file (SPRITE_SIZE_BYTES of `in`).
SpriteSize read_sprite_size(const std::uint8_t* in);
void put_sprite_size(std::int16_t width, std::int16_t height, std::uint8_t* out);

// The pixel bytes that follow a size: none when its width or height is below 1.
std::uint64_t sprite_pixel_bytes(SpriteSize size);
