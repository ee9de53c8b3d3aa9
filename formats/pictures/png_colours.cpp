/*
 * Turns a PNG held in memory into 8-bit RGBA by way of libpng's transforms. PngMemoryRead supplies
 * the read structures and the error text. The header is read first and its size held to the
 * caller's limits and to the file's length; only then is the result sized and each row decoded
 * straight into it.
 */
#include "formats/pictures/png_colours.h"

#include <png.h>

#include <string>

#include "formats/pictures/png_memory_read.h"

namespace {
// Deflate writes at most 258 bytes for two bits, and a pixel is at least one bit.
constexpr std::uint64_t MOST_PIXELS_A_BYTE = 1032 * 8;
}  // namespace

ColourPicture read_png_colours(const std::uint8_t* data, std::size_t size, int largest_side,
                               std::uint64_t largest_pixels) {
    PngMemoryRead reader(data, size);
    png_structp png = reader.png;
    png_infop info = reader.info;
    ColourPicture p;
    std::vector<png_bytep> rows;  // before the jump point, for its release
    std::string refused;
    if (setjmp(png_jmpbuf(png))) throw PngColoursError(refused.empty() ? reader.why() : refused);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (width > png_uint_32(largest_side) || height > png_uint_32(largest_side) || pixels > largest_pixels) {
        refused = "its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
                  std::to_string(largest_side) + " a side";
        png_error(png, "too large");
    }
    // One-bit pixels at deflate's best ratio give 8256 pixels a byte, so a 100-byte file may claim
    // at most 825600.
    if (pixels > MOST_PIXELS_A_BYTE * size) {
        refused = "its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than its " +
                  std::to_string(size) + " bytes can hold";
        png_error(png, "too large");
    }
    // These requests must come before png_read_update_info, which settles the row layout that
    // png_get_rowbytes then reports.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced four bytes a pixel; a longer row would write into the next
    // one.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "an unexpected row layout");
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    p.rgba.resize(std::size_t(pixels) * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = p.rgba.data() + std::size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return p;
}
