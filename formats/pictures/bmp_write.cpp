/*
 * Builds a whole bitmap file in memory: two headers, a palette of 256 entries, then the pixel rows
 * from the bottom up. The buffer starts as zeros, and bmp_file writes only the fields that differ,
 * through put16 and put32.
 */
#include "formats/pictures/bmp_write.h"

#include <cstring>

namespace {
constexpr std::size_t FILE_HEADER = 14, INFO_HEADER = 40, TABLE = 256 * 4;
constexpr std::uint32_t PIXELS_PER_METRE = 2835;  // 72 a inch

void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) {
    // Low half first: 1078, or 0x436, is stored as 36 04 00 00.
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}
}  // namespace

std::vector<std::uint8_t> bmp_file(int width, int height, const std::uint8_t* pixels, const std::uint8_t* palette) {
    // Rows are padded to 4 bytes: a width of 5 takes 8.
    const std::size_t stride = (std::size_t(width) + 3) / 4 * 4;
    const std::size_t offset = FILE_HEADER + INFO_HEADER + TABLE;
    const std::size_t data = stride * std::size_t(height);
    // The zeros serve as the compression field (uncompressed), the row padding and each palette
    // entry's fourth byte.
    std::vector<std::uint8_t> out(offset + data, 0);
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, static_cast<std::uint32_t>(out.size()));
    put32(p + 10, static_cast<std::uint32_t>(offset));
    std::uint8_t* info = p + FILE_HEADER;
    put32(info, INFO_HEADER);
    put32(info + 4, static_cast<std::uint32_t>(width));
    put32(info + 8, static_cast<std::uint32_t>(height));  // positive: the bottom row first
    put16(info + 12, 1);
    put16(info + 14, 8);
    put32(info + 20, static_cast<std::uint32_t>(data));
    put32(info + 24, PIXELS_PER_METRE);
    put32(info + 28, PIXELS_PER_METRE);
    put32(info + 32, 256);
    std::uint8_t* table = info + INFO_HEADER;
    for (int i = 0; i < 256; ++i) {
        // Red and blue change places, as the file stores blue first.
        table[i * 4] = palette[i * 3 + 2];
        table[i * 4 + 1] = palette[i * 3 + 1];
        table[i * 4 + 2] = palette[i * 3];
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(p + offset + stride * std::size_t(height - 1 - y), pixels + std::size_t(y) * width, std::size_t(width));
    }
    return out;
}
