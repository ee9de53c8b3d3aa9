// The checks every reader makes before it takes memory for a picture: within the
// caller's limits, and no larger than the file's own bytes could give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pictures/indexed_picture.h"

// A PictureError when the picture is past `limits`.
void check_picture_limits(std::int64_t width, std::int64_t height, const PictureLimits& limits);

// A PictureError when `file_bytes` could not give this many pixels at
// `most_per_byte` pixels a byte, the most the format's compression makes of one.
void check_data_holds(std::int64_t width, std::int64_t height, std::size_t file_bytes, std::uint64_t most_per_byte);

// The error for a pixel at column x, row y whose index its palette lacks; `where`
// names more of the place, as " of frame 2".
PictureError index_past_palette(int x, int y, int index, int entries, const std::string& where = "");

// Grows `pixels` to `size` bytes, no faster than the rows decoded prove them, and
// never past `whole`.
void grow_pixels(std::vector<std::uint8_t>& pixels, std::size_t size, std::size_t whole);
