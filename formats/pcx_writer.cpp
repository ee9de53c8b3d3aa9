#include "formats/pcx_writer.h"

#include <algorithm>
#include <fstream>

namespace art {
namespace {
constexpr int LONGEST_RUN = 63;
constexpr std::uint8_t RUN_MARK = 0xC0;
constexpr std::uint8_t PALETTE_MARK = 0x0C;

void put16(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> pcx_header(int xmax, int ymax, int bytes_per_line, const std::uint8_t* rgb, int xmin,
                                     int ymin) {
    std::vector<std::uint8_t> h(128, 0);
    h[0] = 0x0A;  // manufacturer
    h[1] = 5;     // version: 256-colour palette at the end
    h[2] = 1;     // run-length encoding
    h[3] = 8;     // bits per pixel
    put16(h, 4, xmin);
    put16(h, 6, ymin);
    put16(h, 8, xmax);
    put16(h, 10, ymax);
    put16(h, 12, 72);  // dots per inch, for viewers that care
    put16(h, 14, 72);
    // The 16-colour map too, for viewers that only read the header.
    for (int i = 0; i < 48; ++i) h[16 + i] = rgb[i];
    h[65] = 1;  // planes
    put16(h, 66, bytes_per_line);
    put16(h, 68, 1);  // palette info: colour
    return h;
}

void encode_pcx_bytes(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < LONGEST_RUN && bytes[i + run] == bytes[i]) ++run;
        if (run > 1 || bytes[i] >= RUN_MARK) out.push_back(static_cast<std::uint8_t>(RUN_MARK | run));
        out.push_back(bytes[i]);
        i += run;
    }
}

std::vector<std::uint8_t> pcx_file(int width, int height, const std::uint8_t* pixels, const std::uint8_t* rgb) {
    const int bytes_per_line = width + (width & 1);
    std::vector<std::uint8_t> out = pcx_header(width - 1, height - 1, bytes_per_line, rgb);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytes_per_line), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
        std::copy(row, row + width, line.begin());
        // each scan line on its own, so no run reaches into the next
        encode_pcx_bytes(out, line.data(), line.size());
    }
    out.push_back(PALETTE_MARK);
    out.insert(out.end(), rgb, rgb + 768);
    return out;
}

bool write_pcx(const std::string& path, int width, int height, const std::uint8_t* pixels,
               const std::uint8_t* rgb) {
    const std::vector<std::uint8_t> bytes = pcx_file(width, height, pixels, rgb);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

}  // namespace art
