// Windows and OS/2 bitmaps of 1, 4 and 8 bits a pixel as indices: bottom-up or
// top-down, uncompressed or run-length (RLE8, RLE4).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pictures/indexed_picture.h"

// "BM" and a header size of a known kind.
bool is_bmp(const std::uint8_t* data, std::size_t size);

IndexedPicture read_bmp(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts);
