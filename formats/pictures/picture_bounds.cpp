/*
 * Refuses pictures too large for the caller's limits or for the bytes behind them, and grows the
 * pixel buffer as rows arrive.
 */
#include "formats/pictures/picture_bounds.h"

#include <algorithm>
#include <string>

namespace {
std::string claim(std::int64_t width, std::int64_t height) {
    return "its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
}
}  // namespace

void check_picture_limits(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
    // Negative sizes are refused first, so the casts to unsigned keep their values.
    if (width < 0 || height < 0 || width > limits.largest_side || height > limits.largest_side ||
        std::uint64_t(width) * std::uint64_t(height) > limits.largest_pixels) {
        throw PictureError(claim(width, height) + ", more than the " + std::to_string(limits.largest_side) +
                           " a side this reads");
    }
}

void check_data_holds(std::int64_t width, std::int64_t height, std::size_t file_bytes, std::uint64_t most_per_byte) {
    // At 512 pixels a byte, 100 bytes give at most 51200 pixels, so a claim of 320x200, which is
    // 64000, is refused.
    if (std::uint64_t(width) * std::uint64_t(height) > most_per_byte * file_bytes) {
        throw PictureError(claim(width, height) + ", more than its " + std::to_string(file_bytes) + " bytes can hold");
    }
}

PictureError index_past_palette(int x, int y, int index, int entries, const std::string& where) {
    return PictureError("the pixel at " + std::to_string(x) + "," + std::to_string(y) + where + " has index " +
                        std::to_string(index) + ", past its palette of " + std::to_string(entries) + " colours");
}

void grow_pixels(std::vector<std::uint8_t>& pixels, std::size_t size, std::size_t whole) {
    // Doubling saves a copy at every row, and `whole` caps it: from a capacity of 640, with 960
    // needed of 1000, it takes 1000.
    if (pixels.capacity() < size) pixels.reserve(std::min(whole, std::max(size, pixels.capacity() * 2)));
    pixels.resize(size);
}
