// The picture readers behind one entry: a file's format told by its signature, and
// its indices and palette as the file holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/pictures/indexed_picture.h"

// PNG, GIF, BMP, IFF ILBM or PBM, by the file's first bytes; never TGA, which has
// no signature.
std::optional<PictureFormat> picture_format(const std::uint8_t* data, std::size_t size);

// As above, and TGA for a file whose name ends in .tga (in any case) and that no
// signature names.
std::optional<PictureFormat> picture_format(const std::uint8_t* data, std::size_t size, std::string_view name);

// "PNG", "GIF", "BMP", "ILBM", "PBM", "TGA".
const char* picture_format_name(PictureFormat format);

// The picture, or a PictureError. `facts`, when given, is filled in as far as the
// file was read, even when it is refused.
IndexedPicture read_indexed_picture(PictureFormat format, const std::uint8_t* data, std::size_t size,
                                    const PictureReadOptions& options = {}, PictureFacts* facts = nullptr);
