// Any PNG as colours, for what maps or counts them rather than keeping indices:
// libpng's own expansion of palettes, grey, tRNS and 16-bit samples to 8-bit RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

struct ColourPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4, the top row first
};

// A file that does not read as a PNG: what() is one line on why, without its name.
struct PngColoursError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses a picture past `largest_side` or `largest_pixels`, or one larger than its
// bytes could give, before memory is taken for it.
ColourPicture read_png_colours(const std::uint8_t* data, std::size_t size, int largest_side,
                               std::uint64_t largest_pixels);
