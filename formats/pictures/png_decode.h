// PNG decoded without libpng, for the browser's build, which has none: the chunks,
// zlib's inflate and the row filters, giving every sample of the picture as a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/pictures/indexed_picture.h"

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    int bits = 8;          // a sample's depth: 1, 2, 4, 8 or 16
    int colour_type = 0;   // as IHDR gives it: 0 grey, 2 RGB, 3 indexed, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    int channels = 1;
    Palette palette;       // PLTE, its entries as many as it holds (0 without one)
    std::vector<std::uint8_t> transparency;  // tRNS as it stands
    // width x height x channels samples, row by row: each its value at depths up to
    // 8, the high byte of a 16-bit one
    std::vector<std::uint8_t> samples;
};

// A PictureError for any file libpng would refuse: a bad signature, header, CRC of a
// critical chunk, zlib stream or filter, or too little image data. With
// `header_only`, stops before the image data; else the picture is held to `limits`
// and to what the file's bytes could give before memory is taken for it.
DecodedPng decode_png(const std::uint8_t* data, std::size_t size, const PictureLimits& limits, bool header_only);
