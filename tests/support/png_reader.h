// Reads a PNG (a shot) back with libpng: its size, its indices (or its samples, for
// other kinds) and its palette and tRNS, as the file holds them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IndexedPng {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    bool paletted = false;
    std::vector<std::uint8_t> indices;  // one byte a pixel, row by row, at a depth of 8
    std::vector<std::uint8_t> rgb;      // 3 bytes an entry of the palette
    std::vector<std::uint8_t> alpha;    // the tRNS chunk's entries, when it has one
    int colour_type = -1;
};

// Nothing when the file is missing or not a PNG.
std::optional<IndexedPng> read_indexed_png(const std::string& path);

// The 320x200 8-bit indices of a shot, or nothing when it is not one.
std::vector<std::uint8_t> read_shot_indices(const std::string& path);

// Whether two indexed PNG files hold the same picture: the same size, indices and
// palette; when not, which differs, and where for the pixels.
::testing::AssertionResult same_png_picture(const std::string& got, const std::string& want);
