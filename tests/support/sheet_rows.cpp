/*
 * Turns sheets drawn as text into pixels, palettes and PCX files, and cuts out the box a test
 * expects to find. The rows must be equally long and at least one in number, since the first gives
 * the width.
 */
#include "support/sheet_rows.h"

#include "formats/pcx_writer.h"

std::vector<std::uint8_t> pixels_of(const SheetRows& rows) {
    std::vector<std::uint8_t> out;
    for (const std::string& row : rows) {
        for (const char c : row) {
            // Digits come before letters in ASCII, so one comparison tells them apart: '7' gives 7
            // and 'C' gives 2 + 10 = 12.
            out.push_back(c == '.' ? 0 : c <= '9' ? static_cast<std::uint8_t>(c - '0') : static_cast<std::uint8_t>(c - 'A' + 10));
        }
    }
    return out;
}

std::vector<std::uint8_t> palette_of(int seed) {
    std::vector<std::uint8_t> rgb(768);
    // With seed 3, byte 30 is 210 + 93 = 303, which wraps to 47.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 7 + seed * 31) & 0xFF);
    return rgb;
}

void write_sheet(const ScratchDir& dir, const std::string& name, const SheetRows& rows) {
    dir.write(name, art::pcx_file(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                                  pixels_of(rows).data(), palette_of(3).data()));
}

std::vector<std::uint8_t> box_of(const SheetRows& rows, int x, int y, int w, int h) {
    const std::vector<std::uint8_t> all = pixels_of(rows);
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    std::vector<std::uint8_t> out;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            // The box may start at a negative place or run past the edges; those pixels become 0
            // and the result still has w * h entries.
            out.push_back(i >= 0 && j >= 0 && i < width && j < height ? all[std::size_t(j) * width + i] : 0);
        }
    }
    return out;
}
