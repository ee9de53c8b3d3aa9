// The program's sprites: seven slots, each loaded from a sprite file.
#pragma once

#include <cstdint>

struct Sprite {
    std::int16_t width;
    std::int16_t height;
    std::uint8_t* pixels;  // width x height bytes, or null for an empty slot
};

constexpr int SPRITE_SLOTS = 7;
extern Sprite sprites[SPRITE_SLOTS];
extern const char* const sprite_file_names[SPRITE_SLOTS];

// Fills the slot from the file; a file that cannot be opened leaves it as it was.
void load_sprite(const char* file_name, int slot);
// Releases the pixels of every slot of the table and empties it.
void release_sprites(Sprite* table);
