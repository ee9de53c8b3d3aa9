/*
 * Builds the whole BMP in memory: file header, 40-byte info header, any masks, then the rows from
 * the bottom up. The caller's rgba must hold width x height x 4 bytes, as its size is not checked.
 */
#include "support/colour_bmp.h"

namespace {
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
}  // namespace

std::vector<std::uint8_t> colour_bmp(int width, int height, const std::vector<std::uint8_t>& rgba, int bits,
                                     const std::vector<std::uint32_t>& fields) {
    // Rounds a row up to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes for 9 of colour.
    const std::uint32_t stride = (std::uint32_t(width) * bits + 31) / 32 * 4;
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(fields.size());
    std::vector<std::uint8_t> out = {'B', 'M'};
    put32(out, offset + stride * height);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    // Two 16-bit fields in one word: the plane count low, the bits per pixel high.
    put32(out, 1 | std::uint32_t(bits) << 16);
    put32(out, fields.empty() ? 0 : 3);
    for (int k = 0; k < 5; ++k) put32(out, 0);
    for (const std::uint32_t mask : fields) put32(out, mask);
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t row = out.size();
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = rgba.data() + (std::size_t(y) * width + x) * 4;
            out.insert(out.end(), {c[2], c[1], c[0]});
            if (bits == 32) out.push_back(c[3]);
        }
        // Fills the row's padding with zeros.
        out.resize(row + stride);
    }
    return out;
}
