// PNG pictures as indices, read with libpng's low-level calls and no transforms, so
// every index is the file's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pictures/indexed_picture.h"

// An indexed PNG of 1, 2, 4 or 8 bits keeps its indices and its palette; a grey one
// of up to 8 bits its levels as indices, with a grey ramp. A colour PNG, or any with
// `options.map_to`, has each colour mapped to the first index that holds it exactly,
// and a colour it lacks is an error naming the colour and where it is.
IndexedPicture read_png(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts);

// What `info` shows of a PNG, from its header.
struct PngFacts {
    int width = 0, height = 0, bit_depth = 0, colour_type = 0, interlace = 0;
    int palette_entries = 0;
    int transparent_entries = 0;  // tRNS
};
PngFacts png_facts(const std::uint8_t* data, std::size_t size);
