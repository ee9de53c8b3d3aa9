// Save mode: the confirmed box moves on, and each S saves the pixels under it.
#pragma once

#include <cstdint>
#include <string>

// The word typed at the last save prompt.
extern std::string save_name;
// The box's pixels during one save, row-major with a stride of box_w; null between saves.
extern std::uint8_t* cutout;

void save_mode();
// One save: prompt, crop, preview, write, signal.
void save_cutout();
