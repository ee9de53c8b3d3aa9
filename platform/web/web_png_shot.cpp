// Shots in the browser build, which has no libpng: the PNG is made in stored form.
#include <cstdio>

#include "platform/png_shot.h"
#include "platform/web/stored_png.h"

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels,
                       const std::uint8_t* dac) {
    const std::vector<std::uint8_t> png = stored_indexed_png(pixels, dac);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    return std::fclose(out) == 0 && written;
}
