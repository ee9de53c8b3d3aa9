#include "app/sprite_slots.h"

#include <cstring>

#include "formats/sprite.h"
#include "platform/services.h"

Sprite sprites[SPRITE_SLOTS] = {};
const char* const sprite_file_names[SPRITE_SLOTS] = {"dog1.spr", "dog2.spr", "wal.spr", "press.spr",
                                                     "hungry.spr", "made.spr", "zzz.spr"};

namespace {
constexpr std::uint32_t LARGEST_SPRITE = 64000;
}  // namespace

void load_sprite(const char* file_name, int slot) {
    FileHandle* file = open_file_read(file_name);
    if (file == nullptr) return;
    // A file that ends inside its size leaves the bytes it lacks 0.
    std::uint8_t size[SPRITE_SIZE_BYTES] = {};
    read_file(file, size, sizeof size);
    // the words are taken unsigned here, so a negative width is a huge one
    const SpriteSize words = read_sprite_size(size);
    const auto width = static_cast<std::uint16_t>(words.width);
    const auto height = static_cast<std::uint16_t>(words.height);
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
