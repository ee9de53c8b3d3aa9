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
    const std::uint64_t total = std::uint64_t(bytes_per_line) * std::uint64_t(height);
    std::uint64_t produced = 0;
    std::size_t at = HEADER_BYTES;
    bool ran_out = false;
    while (produced < total) {
        if (at >= size) {
            if (out != nullptr) {
                for (; produced < total; ++produced) {
                    const std::uint64_t column = produced % bytes_per_line;
                    if (column < std::uint64_t(width)) out[produced / bytes_per_line * width + column] = 0xFF;
                }
            }
            return size + 1;
        }
        std::uint8_t value = file[at++];
        std::uint64_t count = 1;
        if (value >= 0xC0) {
            count = value & 0x3F;
            // the value of a run cut off by the file's end reads as FFh
            ran_out = at >= size;
            value = ran_out ? 0xFF : file[at];
            ++at;
        }
        while (count > 0 && produced < total) {
            const std::uint64_t column = produced % bytes_per_line;
            const std::uint64_t n = std::min<std::uint64_t>(count, bytes_per_line - column);
            if (out != nullptr && column < std::uint64_t(width)) {
                std::memset(out + produced / bytes_per_line * width + column, value,
                            std::min<std::uint64_t>(n, width - column));
            }
            produced += n;
            count -= n;
        }
    }
    return ran_out ? size + 1 : at;
}
