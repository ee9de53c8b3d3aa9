/*
 * Writes a complete PCX file into a byte vector and makes the pixels and palettes to put in it.
 * The file is built front to back: a 128-byte header, each row's runs, then the palette.
 */
#include "support/pcx_builder.h"

#include <cassert>

namespace {
void put_word(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
}  // namespace

std::vector<std::uint8_t> encode_pcx(int width, int height, const std::vector<std::uint8_t>& pixels,
                                     const std::vector<std::uint8_t>& rgb) {
    assert(width % 2 == 0 && pixels.size() == static_cast<std::size_t>(width * height) && rgb.size() == 768);
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version
    out[2] = 1;     // run-length encoding
    out[3] = 8;     // bits per pixel
    // PCX stores the last coordinate, not the size: a width of 320 is written as 319, bytes 3Fh
    // 01h.
    put_word(out, 8, width - 1);
    put_word(out, 10, height - 1);
    put_word(out, 12, 72);
    put_word(out, 14, 72);
    out[65] = 1;  // planes
    put_word(out, 66, width);
    put_word(out, 68, 1);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
            // A byte of C0h or more is read as a count, so such a pixel needs one even when alone:
            // C5h becomes C1h C5h. The count has 6 bits, so 70 equal pixels v become FFh v, C7h v.
            if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(row[x]);
            x += run;
        }
    }
    // The marker must sit directly before the palette, 769 bytes from the end, where readers look
    // for it.
    out.push_back(0x0C);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

std::vector<std::uint8_t> patterned_pixels(int width, int height, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int v = (x * 7 + y * 13 + seed) % 255;
            pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(v + 1);
        }
    }
    return pixels;
}

// Values wrap at 256, so seeds 32 apart give the same palette (32 * 40 = 5 * 256).
std::vector<std::uint8_t> patterned_palette(int seed) {
    std::vector<std::uint8_t> rgb(768);
    for (int i = 0; i < 768; ++i)
        rgb[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 5 + seed * 40) & 0xFF);
    return rgb;
}
