#include "formats/pcx_image.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t HEADER_BYTES = 128;
}  // namespace

bool pcx_has_scan_lines(const std::uint8_t* header) {
    const auto xmax = static_cast<std::int16_t>(header[8] | header[9] << 8);
    const auto ymax = static_cast<std::int16_t>(header[10] | header[11] << 8);
    const int bytes_per_line = header[66] | header[67] << 8;
    return xmax >= 0 && ymax >= 0 && bytes_per_line >= xmax + 1;
}

std::size_t decode_pcx_image(const std::uint8_t* file, std::size_t size, int width, int height, int bytes_per_line,
                             std::uint8_t* out) {
    // where the next decoded byte goes: a scan line, and a place within it
    int row = 0;
    int column = 0;
    std::size_t at = HEADER_BYTES;
    bool ran_out = false;
    const auto store = [&](std::uint8_t value, int count) {
        while (count > 0 && row < height) {
            const int n = std::min(count, bytes_per_line - column);
            if (out != nullptr && column < width) {
                std::memset(out + std::size_t(row) * width + column, value, std::min(n, width - column));
            }
            column += n;
            count -= n;
            if (column == bytes_per_line) {
                column = 0;
                ++row;
            }
        }
    };
    while (row < height) {
        if (at >= size) {
            // once the data is used up, the rest of the picture is colour 255
            if (out != nullptr) {
                for (; row < height; ++row, column = 0) {
                    if (column < width) std::memset(out + std::size_t(row) * width + column, 0xFF, width - column);
                }
            }
            return size + 1;
        }
        std::uint8_t value = file[at++];
        int count = 1;
        if (value >= 0xC0) {
            count = value & 0x3F;
            // the value of a run cut off by the file's end reads as FFh
            ran_out = at >= size;
            value = ran_out ? 0xFF : file[at];
            ++at;
        }
        store(value, count);
    }
    return ran_out ? size + 1 : at;
}
