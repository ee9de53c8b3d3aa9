/*
 * Encodes a picture as an 8-bit indexed PNG in memory. libpng hands its output piece by piece to
 * append, which adds it to the vector that png_file returns. Settings, header, palette and
 * transparency must be in place before png_write_info, and the rows follow from top to bottom.
 */
#include "cut/png_write.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace {
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to do, as the bytes are already in memory.
void flush(png_structp) {}
}  // namespace

Bytes png_file(const Picture& picture, int transparent) {
    Bytes out;
    // A first guess to save reallocations, not a limit.
    out.reserve(picture.pixels.size() / 2 + 1024);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A failed creation and any later libpng error both end here, where the structures are
    // released before the throw.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the PNG could not be made");
    }
    png_set_write_fn(png, &out, append, flush);
    // Fixed settings, no time and no text, so a picture always gives the same bytes.
    // Indexed rows gain little from filters; level 6 is zlib's usual balance.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = picture.palette.rgb[i * 3];
        colours[i].green = picture.palette.rgb[i * 3 + 1];
        colours[i].blue = picture.palette.rgb[i * 3 + 2];
    }
    png_set_PLTE(png, info, colours, 256);
    png_byte alpha[256];
    if (transparent >= 0) {
        // Entries beyond the end of tRNS count as opaque, so the chunk stops at the transparent
        // one: index 3 writes 255, 255, 255, 0.
        for (int i = 0; i <= transparent; ++i) alpha[i] = 255;
        alpha[transparent] = 0;
        png_set_tRNS(png, info, alpha, transparent + 1, nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.pixels.data() + static_cast<std::size_t>(y) * picture.width);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
