/*
 * Converts between a sprite's four opening bytes, low byte first, and its signed width and height,
 * and derives from these how many pixel bytes follow.
 */
#include "formats/sprite.h"

SpriteSize read_sprite_size(const std::uint8_t* in) {
    return {static_cast<std::int16_t>(in[0] | in[1] << 8), static_cast<std::int16_t>(in[2] | in[3] << 8)};
}

void put_sprite_size(std::int16_t width, std::int16_t height, std::uint8_t* out) {
    const auto w = static_cast<std::uint16_t>(width);
    const auto h = static_cast<std::uint16_t>(height);
    out[0] = static_cast<std::uint8_t>(w & 0xFF);
    out[1] = static_cast<std::uint8_t>(w >> 8);
    out[2] = static_cast<std::uint8_t>(h & 0xFF);
    out[3] = static_cast<std::uint8_t>(h >> 8);
}

std::uint64_t sprite_pixel_bytes(SpriteSize size) {
    // Tested before the casts, which would turn a negative side into a huge count.
    if (size.width < 1 || size.height < 1) return 0;
    return std::uint64_t(size.width) * std::uint64_t(size.height);
}
