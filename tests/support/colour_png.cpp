/*
 * Encodes the picture with libpng row by row, with append collecting the output in a vector
 * instead of a file. Any libpng error jumps back to the setjmp, and the caller then gets an empty
 * vector.
 */
#include "support/colour_png.h"

#include <png.h>

namespace {
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Nothing is held back, so there is nothing to flush; given a null function instead, libpng may
// fall back on its own, which takes the io pointer for a FILE.
void flush(png_structp) {}
}  // namespace

std::vector<std::uint8_t> colour_png(int width, int height, const std::vector<std::uint8_t>& rgba, bool alpha) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row;  // before the jump point
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append, flush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const int channels = alpha ? 4 : 3;
        row.resize(std::size_t(width) * channels);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The source always steps 4 bytes a pixel, the row 3 or 4, so without alpha the
                // fourth byte is passed over.
                for (int c = 0; c < channels; ++c) row[std::size_t(x) * channels + c] = rgba[(std::size_t(y) * width + x) * 4 + c];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}
