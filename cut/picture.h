// A picture as the cutter holds it: indices at their full size, and the file's own
// 8-bit palette when it has one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pictures/indexed_picture.h"

// A set of indices, as the backgrounds of a sheet: is[i] when i is in it.
struct IndexSet {
    std::array<bool, 256> is{};
    static IndexSet of(int index) {
        IndexSet s;
        s.is[static_cast<std::size_t>(index & 0xFF)] = true;
        return s;
    }
};

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels;  // width x height, row-major
    bool has_palette = false;
    Palette palette;
};

// Larger pictures are refused before any pixel is decoded.
constexpr int LARGEST_SIDE = 16384;
constexpr std::uint64_t LARGEST_PIXELS = std::uint64_t{256} << 20;

// Throws a Failure naming `name` when a picture of this size is too large.
void check_picture_size(const std::string& name, std::int64_t width, std::int64_t height);
