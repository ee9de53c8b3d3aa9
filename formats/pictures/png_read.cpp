/*
 * Reads a PNG through libpng into palette indices, or reports its header facts alone. An indexed
 * file keeps its own indices and palette; grey without a map uses its levels as indices; anything
 * else has each colour looked up in the palette given by options.map_to. read_png checks size and
 * kind before taking memory for pixels, then passes every row, interlaced or not, through
 * take_row. libpng errors come back to a jump point in each function and leave as PictureError.
 */
#include "formats/pictures/png_read.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "formats/pictures/picture_bounds.h"
#include "formats/pictures/png_memory_read.h"

namespace {
// A read with libpng's own handling of damaged chunks: a critical one stops it.
struct Reader : PngMemoryRead {
    Reader(const std::uint8_t* data, std::size_t size) : PngMemoryRead(data, size) {
        png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    }
};

std::string hex_colour(const std::uint8_t* rgb) {
    // Room for the hash sign, six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// The sample at column x of a row of `bits`-bit samples, most significant first.
int sample(const std::uint8_t* row, int x, int bits) {
    if (bits == 8) return row[x];
    const int per_byte = 8 / bits;
    // At 2 bits, column 5 is the second sample of byte 1, so the shift is 8 - 2 x 2 = 4.
    const int shift = 8 - bits * (x % per_byte + 1);
    return (row[x / per_byte] >> shift) & ((1 << bits) - 1);
}
// A row of `bits`-bit samples, most significant first, one byte each.
void unpack(const std::uint8_t* row, png_uint_32 width, int bits, std::uint8_t* to) {
    if (bits == 8) {
        std::memcpy(to, row, width);
        return;
    }
    const int per_byte = 8 / bits;
    const int mask = (1 << bits) - 1;
    png_uint_32 x = 0;
    for (std::size_t at = 0; x < width; ++at) {
        const int byte = row[at];
        // The width test also ends the inner loop, so padding bits in the last byte are not
        // written out: width 5 at 2 bits takes one sample from the second byte.
        for (int k = 1; k <= per_byte && x < width; ++k) to[x++] = static_cast<std::uint8_t>((byte >> (8 - bits * k)) & mask);
    }
}

// Deflate writes at most 258 bytes for two bits: no PNG's rows are more than this
// many times its file.
constexpr std::uint64_t MOST_INFLATION = 1032;
}  // namespace

// Reads only up to the image data, so no pixel is decoded and damage further on goes unnoticed.
PngFacts png_facts(const std::uint8_t* data, std::size_t size) {
    Reader r(data, size);
    PngFacts f;
    if (setjmp(png_jmpbuf(r.png))) throw PictureError(r.why());
    png_read_info(r.png, r.info);
    f.width = static_cast<int>(png_get_image_width(r.png, r.info));
    f.height = static_cast<int>(png_get_image_height(r.png, r.info));
    f.bit_depth = png_get_bit_depth(r.png, r.info);
    f.colour_type = png_get_color_type(r.png, r.info);
    f.interlace = png_get_interlace_type(r.png, r.info);
    png_colorp colours = nullptr;
    // A return of 0 means there is no such chunk, and the count is then set to 0 outright.
    if (png_get_PLTE(r.png, r.info, &colours, &f.palette_entries) == 0) f.palette_entries = 0;
    png_bytep alpha = nullptr;
    png_color_16p unused = nullptr;
    if (png_get_tRNS(r.png, r.info, &alpha, &f.transparent_entries, &unused) == 0) f.transparent_entries = 0;
    return f;
}

IndexedPicture read_png(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts) {
    Reader r(data, size);
    IndexedPicture p;
    // declared before the jump point, so a libpng error cannot skip their release
    std::vector<std::uint8_t> rows;
    std::vector<png_bytep> row_pointers;
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    if (setjmp(png_jmpbuf(r.png))) throw PictureError(r.why());
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const int bits = png_get_bit_depth(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    // Filled in ahead of the checks below, so that a refused file still leaves its facts with the
    // caller.
    facts.kind = "PNG";
    facts.width = static_cast<int>(width);
    facts.height = static_cast<int>(height);
    facts.bits_per_pixel = bits * png_get_channels(r.png, r.info);
    check_picture_limits(width, height, options.limits);
    if (bits == 16) throw PictureError("16 bits a sample; only 8-bit colour or 1 to 8-bit indexed PNGs are read");
    const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
    const bool grey_levels = type == PNG_COLOR_TYPE_GRAY && options.map_to == nullptr;
    // Without a map, only indexed and plain grey files have values that can stand as indices.
    if (!indexed && !grey_levels && options.map_to == nullptr) throw PictureNeedsPalette("not an indexed PNG");
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    if (interlaced) png_set_interlace_handling(r.png);
    // Must follow the interlace request and come before the row size is asked for, as it brings
    // the info structure up to date.
    png_read_update_info(r.png, r.info);
    const std::size_t row_bytes = png_get_rowbytes(r.png, r.info);
    // a header's claim is held to what the file could hold before memory is taken for it
    if ((std::uint64_t(row_bytes) + 1) * height > MOST_INFLATION * size) {
        check_data_holds(width, height, size, 0);
    }

    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    int entries = 0;
    if (indexed) {
        png_colorp colours = nullptr;
        png_get_PLTE(r.png, r.info, &colours, &entries);
        p.palette.entries = entries;
        for (int i = 0; i < entries; ++i) {
            p.palette.rgb[i * 3] = colours[i].red;
            p.palette.rgb[i * 3 + 1] = colours[i].green;
            p.palette.rgb[i * 3 + 2] = colours[i].blue;
        }
        png_bytep alpha = nullptr;
        int alphas = 0;
        png_color_16p unused = nullptr;
        if (png_get_tRNS(r.png, r.info, &alpha, &alphas, &unused) != 0) {
            // The first fully transparent entry becomes the transparent index; partly transparent
            // entries are passed over.
            for (int i = 0; i < alphas && p.transparent < 0; ++i) {
                if (alpha[i] == 0) p.transparent = i;
            }
        }
    } else if (grey_levels) {
        // a level is its own index, the palette the levels' colours
        entries = 1 << bits;
        p.palette.entries = entries;
        for (int i = 0; i < entries; ++i) {
            // Spreads the levels over 0 to 255: at 2 bits they are 0, 85, 170 and 255.
            const auto level = static_cast<std::uint8_t>(i * 255 / (entries - 1));
            p.palette.rgb[i * 3] = p.palette.rgb[i * 3 + 1] = p.palette.rgb[i * 3 + 2] = level;
        }
        png_bytep alpha = nullptr;
        int alphas = 0;
        png_color_16p grey = nullptr;
        // For grey, tRNS names one level, which here is also the index; a level outside the ramp
        // is ignored.
        if (png_get_tRNS(r.png, r.info, &alpha, &alphas, &grey) != 0 && grey != nullptr && grey->gray < entries) {
            p.transparent = grey->gray;
        }
        facts.guesses.push_back("grey levels 0-" + std::to_string(entries - 1) + " taken as indices, a grey ramp as the palette");
    } else {
        // grey or colour, with or without alpha: each colour to the first index holding it
        for (int i = options.map_to->entries - 1; i >= 0; --i) {
            const std::uint8_t* c = options.map_to->rgb.data() + i * 3;
            index_of[std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]] = static_cast<std::uint8_t>(i);
        }
        p.palette = *options.map_to;
    }
    facts.palette_entries = indexed || grey_levels ? entries : 0;
    const int channels = png_get_channels(r.png, r.info);
    const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    const int grey_max = (1 << bits) - 1;
    // Keys use only 24 bits, so this value equals none of them and the first pixel is always
    // looked up. Afterwards a run of one colour, even across rows, costs a single lookup.
    std::uint32_t last_key = 0xFFFFFFFF;
    std::uint8_t last_index = 0;
    const auto take_row = [&](const std::uint8_t* row, png_uint_32 y, std::uint8_t* to) {
        if (indexed || grey_levels) {
            unpack(row, width, bits, to);
            // With a full palette no sample can be out of range, so the scan is skipped; a 4-bit
            // file with 10 entries needs it, as samples can reach 15.
            if (entries >= (1 << bits)) return;
            for (png_uint_32 x = 0; x < width; ++x) {
                if (to[x] >= entries) {
                    throw index_past_palette(static_cast<int>(x), static_cast<int>(y), to[x], entries);
                }
            }
            return;
        }
        for (png_uint_32 x = 0; x < width; ++x) {
            std::uint8_t rgb[3];
            if (grey) {
                // Multiplying by the channel count steps over alpha samples. Levels are scaled as
                // in the ramp above, so 2 at 2 bits is looked up as 170.
                const int level = sample(row, static_cast<int>(x * channels), bits) * 255 / grey_max;
                rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(level);
            } else {
                // Takes red, green and blue; an alpha byte, if there is one, plays no part in the
                // match.
                std::memcpy(rgb, row + std::size_t(x) * channels, 3);
            }
            const std::uint32_t key = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
            if (key != last_key) {
                const auto found = index_of.find(key);
                if (found == index_of.end()) {
                    throw PictureError("the colour " + hex_colour(rgb) + " at " + std::to_string(x) + "," +
                                       std::to_string(y) + " is not in the palette");
                }
                last_key = key;
                last_index = found->second;
            }
            to[x] = last_index;
        }
    };
    const std::size_t whole = std::size_t(width) * height;
    if (interlaced) {
        // every pass touches every row: the rows are held whole, within the bound above
        rows.resize(row_bytes * height);
        row_pointers.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) row_pointers[y] = rows.data() + row_bytes * y;
        // Runs all the passes over the same rows, which hold finished pixels only afterwards;
        // take_row must wait until then.
        png_read_image(r.png, row_pointers.data());
        png_read_end(r.png, nullptr);
        p.pixels.resize(whole);
        for (png_uint_32 y = 0; y < height; ++y) take_row(row_pointers[y], y, p.pixels.data() + std::size_t(y) * width);
        return p;
    }
    // row by row: a file that ends early has taken memory only for the rows it held
    rows.resize(row_bytes);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(r.png, rows.data(), nullptr);
        grow_pixels(p.pixels, std::size_t(y + 1) * width, whole);
        // The destination is worked out afresh for each row, because growing the vector may move
        // its storage.
        take_row(rows.data(), y, p.pixels.data() + std::size_t(y) * width);
    }
    // Reads on to the end chunk, so a file cut off after its last row is still refused.
    png_read_end(r.png, nullptr);
    return p;
}
