/*
 * Writes a 320x200 screen of one-byte colour indexes as a palette PNG, with the 256 DAC entries as
 * its palette, so the pixels go out unconverted.
 */
#include "platform/png_shot.h"

#include <png.h>

#include <cstdio>

#include "platform/dac.h"

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels,
                       const std::uint8_t* dac) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later call cleans
    // up here. A null info is tested first, which keeps png_jmpbuf from a null png.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = dac_to_8bit(dac[i * 3]);
        colours[i].green = dac_to_8bit(dac[i * 3 + 1]);
        colours[i].blue = dac_to_8bit(dac[i * 3 + 2]);
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < 200; ++y) png_write_row(png, pixels + y * 320);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a write error may show only now.
    return std::fclose(out) == 0;
}
