// The deflate side of the PNG writer: one file of each build implements it, with
// zlib on the desktop and with stored blocks in the browser, which has no zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A PNG chunk's CRC-32 of `size` bytes, continued from `crc` (0 to start).
std::uint32_t png_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// The image data of a PNG as one zlib stream, appended to `out`: `rows` rows of
// `row_size` bytes from `pixels`, each behind its filter byte.
void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* pixels, std::size_t row_size,
                        std::size_t rows);

// Rows `first` to `first + count` as the image data holds them: each behind a filter
// byte of 0 (none: indexed rows gain little from filters).
inline void filtered_rows(const std::uint8_t* pixels, std::size_t row_size, std::size_t first, std::size_t count,
                          std::vector<std::uint8_t>& rows) {
    rows.resize(count * (row_size + 1));
    for (std::size_t y = 0; y < count; ++y) {
        rows[y * (row_size + 1)] = 0;
        std::memcpy(&rows[y * (row_size + 1) + 1], pixels + (first + y) * row_size, row_size);
    }
}
