// PCX pictures at their full size, beyond the editor's 320x200 frame, by the same
// scan-line rule as the editor's reader.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the header's Xmax, Ymax and BytesPerLine describe the file's scan lines;
// only then has a picture a size of its own.
bool pcx_has_scan_lines(const std::uint8_t* header);

// Decodes the width x height picture of a whole PCX file held in memory into `out`
// (null: only walk the data), row-major with a stride of width. The decoded bytes
// are one stream cut into scan lines of `bytes_per_line`; row r is the first width
// bytes of line r, a run goes on across a line's end, and once the data is used up
// the rest is colour 255. Returns the offset just behind the last byte used, or
// size + 1 when the data ran out.
std::size_t decode_pcx_image(const std::uint8_t* file, std::size_t size, int width, int height, int bytes_per_line,
                             std::uint8_t* out);
