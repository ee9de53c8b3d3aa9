#include "formats/sprite.h"

#include <cstring>

#include "platform/services.h"

Sprite sprites[SPRITE_SLOTS] = {};
const char* const sprite_file_names[SPRITE_SLOTS] = {"dog1.spr", "dog2.spr", "wal.spr", "press.spr",
                                                     "hungry.spr", "made.spr", "zzz.spr"};

namespace {
constexpr std::uint32_t LARGEST_SPRITE = 64000;
}  // namespace

void put_sprite_size(std::int16_t width, std::int16_t height, std::uint8_t* out) {
    const auto w = static_cast<std::uint16_t>(width);
    const auto h = static_cast<std::uint16_t>(height);
    out[0] = static_cast<std::uint8_t>(w & 0xFF);
    out[1] = static_cast<std::uint8_t>(w >> 8);
    out[2] = static_cast<std::uint8_t>(h & 0xFF);
    out[3] = static_cast<std::uint8_t>(h >> 8);
}

void load_sprite(const char* file_name, int slot) {
    FileHandle* file = open_file_read(file_name);
    if (file == nullptr) return;
    // A file that ends inside its size leaves the bytes it lacks 0.
    std::uint8_t size[4] = {};
    read_file(file, size, sizeof size);
    const auto width = static_cast<std::uint16_t>(size[0] | size[1] << 8);
    const auto height = static_cast<std::uint16_t>(size[2] | size[3] << 8);
    const std::uint32_t bytes = std::uint32_t{width} * height;
    // A size larger than any block, or a block that cannot be had, leaves the slot
    // as a file that cannot be opened would.
    if (bytes > LARGEST_SPRITE) {
        close_file(file);
        return;
    }
    std::uint8_t* pixels = bytes == 0 ? nullptr : obtain_block(bytes);
    if (bytes > 0 && pixels == nullptr) {
        close_file(file);
        return;
    }
    Sprite& sprite = sprites[slot];
    if (sprite.pixels != nullptr) release_block(sprite.pixels);  // a slot loaded again
    sprite.width = static_cast<std::int16_t>(width);
    sprite.height = static_cast<std::int16_t>(height);
    sprite.pixels = pixels;
    if (pixels != nullptr) {
        std::memset(pixels, 0, bytes);
        read_file(file, pixels, bytes);
    }
    close_file(file);
}

void release_sprites(Sprite* table) {
    for (int slot = 0; slot < SPRITE_SLOTS; ++slot) {
        if (table[slot].pixels != nullptr) release_block(table[slot].pixels);
        table[slot] = Sprite{0, 0, nullptr};
    }
}
