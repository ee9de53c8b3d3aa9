// Truevision TGA pictures with a colour map, as indices: type 1 (uncompressed) and
// type 9 (run-length), 8 bits a pixel; and grey ones (types 3 and 11), their levels
// as indices. TGA has no signature: a caller knows one by its name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pictures/indexed_picture.h"

IndexedPicture read_tga(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts);
