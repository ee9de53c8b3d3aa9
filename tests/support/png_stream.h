// Indexed PNGs made row by row and compressed as they come, so that a test can make
// a picture of gigapixels in a few kilobytes without holding it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct StreamedPng {
    int width = 0, height = 0;
    int bits = 8;              // 1, 2, 4 or 8 a pixel
    int rows_held = -1;        // rows of data the file holds; -1: all of them
    std::size_t padding = 0;   // bytes of an ancillary chunk before the data
    // Fills one row's packed samples, (width * bits + 7) / 8 bytes.
    std::function<void(int y, std::vector<std::uint8_t>& row)> row_of;
};

std::vector<std::uint8_t> streamed_png(const StreamedPng& png);
