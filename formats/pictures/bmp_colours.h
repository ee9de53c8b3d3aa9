// Windows bitmaps of 24 and 32 bits a pixel as colours: uncompressed, or with
// bit fields that are the usual 8-bit red, green and blue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pictures/indexed_picture.h"
#include "formats/pictures/png_colours.h"

// A BMP whose pixels are colours rather than indices.
bool is_colour_bmp(const std::uint8_t* data, std::size_t size);

// Every pixel opaque; a PictureError on a file that does not read, before memory is
// taken for more pixels than its bytes hold.
ColourPicture read_bmp_colours(const std::uint8_t* data, std::size_t size, const PictureLimits& limits);
