#include "formats/sprite.h"

// placeholder until the sprite reader lands
Sprite sprites[SPRITE_SLOTS] = {};
const char* const sprite_file_names[SPRITE_SLOTS] = {"dog1.spr", "dog2.spr", "wal.spr", "press.spr",
                                                     "hungry.spr", "made.spr", "zzz.spr"};
void load_sprite(const char*, int) {}
void release_sprites(Sprite*) {}
