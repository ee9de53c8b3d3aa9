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

// Whether the header's Xmax, Ymax and BytesPerLine describe the file's scan lines;
// only then has a picture a size of its own beyond the editor's frame.
bool pcx_has_scan_lines(const std::uint8_t* header);

// Decodes the width x height picture of a whole PCX file held in memory into `out`
// (null: only walk the data), row-major with a stride of width, by the reader's own
// scan-line rule. Returns the offset just behind the last byte used, or size + 1
// when the data ran out.
std::size_t decode_pcx_image(const std::uint8_t* file, std::size_t size, int width, int height, int bytes_per_line,
                             std::uint8_t* out);
