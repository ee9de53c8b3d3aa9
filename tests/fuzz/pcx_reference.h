// A plain decoder, one pixel at a time, to hold the fast one to: rows follow the
// scan lines where the header describes them, else the column rule.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> reference_decode(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> frame(64000, 0);
    std::uint8_t header[128] = {};
    for (std::size_t i = 0; i < 128 && i < size; ++i) header[i] = data[i];
    std::size_t at = 128;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0xFF; };
    const auto item = [&](int& count, std::uint8_t& value) {
        value = next();
        count = 1;
        if (value >= 0xC0) {
            count = value & 0x3F;
            value = next();
        }
    };
    const auto xmax = static_cast<std::int16_t>(header[8] | header[9] << 8);
    const auto ymax = static_cast<std::int16_t>(header[10] | header[11] << 8);
    const int bytes_per_line = header[66] | header[67] << 8;
    if (xmax >= 0 && ymax >= 0 && bytes_per_line >= xmax + 1) {
        const long visible = std::min(xmax + 1, 320);
        const long total = static_cast<long>(std::min<int>(ymax, 199) + 1) * bytes_per_line;
        long stream = 0;
        while (stream < total) {
            if (at >= size) {
                // past the end every item is a run of colour 255: the rest of the picture
                for (long row = stream / bytes_per_line; row * bytes_per_line < total; ++row) {
                    const long from = std::max(0L, stream - row * bytes_per_line);
                    for (long column = from; column < visible; ++column) frame[row * 320 + column] = 0xFF;
                }
                break;
            }
            int count = 0;
            std::uint8_t value = 0;
            item(count, value);
            // a piece at a time: what falls on the visible part of a line is stored,
            // the rest of the line skipped
            long left = count;
            while (left > 0 && stream < total) {
                const long row = stream / bytes_per_line;
                const long column = stream % bytes_per_line;
                const long end = column < visible ? visible : bytes_per_line;
                const long piece = std::min({left, end - column, total - stream});
                if (column < visible) {
                    std::fill_n(frame.begin() + row * 320 + column, piece, value);
                }
                left -= piece;
                stream += piece;
            }
        }
    } else {
        const int column_limit = std::min<int>(xmax, 319);
        const int row_limit = std::min<int>(ymax, 199);
        int column = 0;
        int row = 0;
        do {
            int count = 0;
            std::uint8_t value = 0;
            item(count, value);
            for (int k = 0; k < count; ++k, ++column) {
                const long offset = static_cast<long>(row) * 320 + column;
                if (offset < 64000) frame[offset] = value;
            }
            if (column > column_limit) {
                column = 0;
                ++row;
            }
        } while (row <= row_limit);
    }
    return frame;
}
