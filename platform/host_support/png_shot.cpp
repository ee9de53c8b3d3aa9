/*
 * Builds the whole PNG in memory, then writes it out in one go.
 */
#include "platform/host_support/png_shot.h"

#include <cstdio>
#include <vector>

#include "formats/png/png_write.h"
#include "platform/dac.h"
#include "platform/screen_size.h"

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels,
                       const std::uint8_t* dac) {
    std::uint8_t colours[768];
    // 256 colours of three 6-bit levels, each widened to 8 bits.
    for (int i = 0; i < 768; ++i) colours[i] = dac_to_8bit(dac[i]);
    const std::vector<std::uint8_t> png = indexed_png(SCREEN_WIDTH, SCREEN_HEIGHT, pixels, colours);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // Closing comes first, so a short write still closes; buffered bytes can fail here.
    return std::fclose(out) == 0 && written;
}
