// IFF pictures as indices: ILBM, in bit planes, and PBM, a byte a pixel; either
// uncompressed or ByteRun1, with CMAP as the palette. An ILBM's mask plane is
// skipped, and its transparent colour kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pictures/indexed_picture.h"

// "FORM", a size, then "ILBM" or "PBM ".
bool is_ilbm(const std::uint8_t* data, std::size_t size);
bool is_pbm(const std::uint8_t* data, std::size_t size);

IndexedPicture read_ilbm(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                         PictureFacts& facts);
