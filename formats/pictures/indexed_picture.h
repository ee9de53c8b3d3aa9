// A picture of palette indices, as every reader here gives it: the indices and the
// palette in the file's own order, nothing mapped, merged or sorted.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// 256 entries of 8-bit red, green, blue; entries a file does not hold are 0.
struct Palette {
    std::array<std::uint8_t, 768> rgb{};
    int entries = 256;  // how many the file held
};

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height, row-major, the top row first
    Palette palette;
    int transparent = -1;  // the index the file marks transparent, or -1
};

enum class PictureFormat { png, gif, bmp, ilbm, pbm, tga };

// What a reader found besides the pixels, for `info`.
struct PictureFacts {
    PictureFormat format = PictureFormat::png;
    std::string kind;  // as a person names it: "GIF89a", "BMP (RLE8)", "IFF ILBM"
    int width = 0, height = 0;
    int bits_per_pixel = 0;
    int frames = 1;
    int palette_entries = 0;
    std::vector<std::string> guesses;  // what the file left open and the reader chose
};

// A file a reader cannot take: what() is one line on why, without the file's name.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PictureLimits {
    int largest_side = 16384;
    std::uint64_t largest_pixels = std::uint64_t{256} << 20;
};

struct PictureReadOptions {
    int frame = 0;            // of an animated GIF, from 0
    bool all_frames = false;  // every frame of a GIF, side by side from the left
    // a grey or colour PNG: each colour becomes the first index of this palette that
    // holds it exactly; without it, only grey PNGs are read, their levels as indices
    const Palette* map_to = nullptr;
    PictureLimits limits;
};

// A colour picture read without a palette to map its colours onto.
struct PictureNeedsPalette : PictureError {
    using PictureError::PictureError;
};
