// 256-colour PCX pictures: the reader fills a frame and the palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/frame.h"

extern std::uint8_t pcx_header[128];  // the header of the file read last

// Fills `destination`, `pcx_header` and `palette` and loads the palette into the
// display; a file that cannot be opened changes nothing.
void load_pcx(const char* file_name, FrameBuffer destination);

// Decodes the picture of a whole PCX file held in memory into `destination`, exactly
// as load_pcx does, without touching `pcx_header`, `palette` or the display.
void decode_pcx(const std::uint8_t* file, std::size_t size, FrameBuffer destination);
