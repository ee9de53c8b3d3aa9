/*
 * Reads a PNG with libpng into its size, palette, alpha and raw row bytes, and builds the picture
 * comparisons on that. No conversion is asked of libpng, so the rows keep the file's own sample
 * layout. A file that cannot be opened or decoded gives nullopt, which the other two functions
 * turn into an empty vector or a failed assertion.
 */
#include "support/png_reader.h"

#include <png.h>

#include <cstdio>

#include "support/bytes_match.h"

std::optional<IndexedPng> read_indexed_png(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Made before the jump point, so that libpng's jump on an error leaves no object
    // half made behind it.
    IndexedPng image;
    bool read = false;
    // libpng reports an error by jumping back here with a value other than 0; the block is then
    // skipped, `read` stays false, and the cleanup below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, in);
        png_read_info(png, info);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.bit_depth = png_get_bit_depth(png, info);
        image.colour_type = png_get_color_type(png, info);
        image.paletted = image.colour_type == PNG_COLOR_TYPE_PALETTE;
        png_colorp plte = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &plte, &count) != 0) {
            for (int i = 0; i < count; ++i) {
                image.rgb.insert(image.rgb.end(), {plte[i].red, plte[i].green, plte[i].blue});
            }
        }
        png_bytep trns = nullptr;
        int trns_count = 0;
        // A tRNS chunk may be shorter than the palette, so alpha holds just the entries the file
        // stores.
        if (png_get_tRNS(png, info, &trns, &trns_count, nullptr) != 0 && trns != nullptr) {
            image.alpha.assign(trns, trns + trns_count);
        }
        // Bytes a row, not pixels: a paletted row 5 pixels wide takes 5 bytes at 8 bits but 3 at 4
        // bits. `indices` holds one pixel a byte only at a depth of 8.
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        image.indices.resize(row_bytes * static_cast<std::size_t>(image.height));
        for (int y = 0; y < image.height; ++y) {
            png_read_row(png, image.indices.data() + row_bytes * static_cast<std::size_t>(y), nullptr);
        }
        read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    if (!read) return std::nullopt;
    return image;
}

std::vector<std::uint8_t> read_shot_indices(const std::string& path) {
    const std::optional<IndexedPng> image = read_indexed_png(path);
    // With this size and depth the result is 320 * 200 = 64000 bytes, one index each; anything
    // else comes back empty.
    if (!image || image->width != 320 || image->height != 200 || image->bit_depth != 8 || !image->paletted) {
        return {};
    }
    return image->indices;
}

::testing::AssertionResult same_png_picture(const std::string& got, const std::string& want) {
    const auto a = read_indexed_png(got);
    const auto b = read_indexed_png(want);
    // Names the first of the two that could not be read.
    if (!a || !b) return ::testing::AssertionFailure() << (a ? want : got) << " is not a readable PNG";
    if (a->width != b->width || a->height != b->height) {
        return ::testing::AssertionFailure() << got << " is " << a->width << "x" << a->height << ", " << want << " "
                                             << b->width << "x" << b->height;
    }
    // Equal indices show different colours under different palettes, so the palettes must match
    // before the pixels are compared.
    if (a->rgb != b->rgb) return ::testing::AssertionFailure() << got << " has another palette than " << want;
    return bytes_match(a->indices, b->indices, a->width);
}
