/*
 * Decodes PNG files held in memory into palette indices, or reports the facts of their headers.
 * Each read builds a Reader, whose Source feeds libpng from the byte vector and carries its error
 * text back. libpng reports errors by jumping to the setjmp point of the running function, which
 * turns them into a Failure; the cutter's own refusals are thrown directly. read_png checks the
 * header's claims before it takes memory for pixels, then passes each row through one lambda that
 * unpacks indices or maps colours.
 */
#include "cut/png_read.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "cut/failure.h"

namespace {
// The state libpng's callbacks share. `at` never passes the file's size, as read_bytes moves it
// only after its check, so the subtraction there can't wrap below zero.
struct Source {
    const Bytes* file;
    std::size_t at;
    std::string error;
};

void read_bytes(png_structp png, png_bytep to, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (s->file->size() - s->at < length) png_error(png, "the file ends early");
    std::memcpy(to, s->file->data() + s->at, length);
    s->at += length;
}

// libpng requires that an error handler never return, hence the jump. The message is copied into
// the Source first, because that outlives the frames the jump discards.
void on_error(png_structp png, png_const_charp message) {
    auto* s = static_cast<Source*>(png_get_error_ptr(png));
    s->error = message;
    png_longjmp(png, 1);
}

// Warnings are dropped here; without a handler of its own, libpng would print them to stderr.
void on_warning(png_structp, png_const_charp) {}

// One read: the libpng structures and their clean-up.
struct Reader {
    // libpng keeps this member's address for its callbacks, so a Reader must stay where it was
    // built and not be copied or moved.
    Source source;
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit Reader(const Bytes& file) : source{&file, 0, {}} {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
        if (png != nullptr) info = png_create_info_struct(png);
        if (png == nullptr || info == nullptr) throw std::bad_alloc();
        png_set_read_fn(png, &source, read_bytes);
        // the size is checked by the cutter's own limit, with its own message
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        // The default action makes a bad checksum an error in a critical chunk, while an ancillary
        // chunk with one is dropped with a warning.
        png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

std::string hex_colour(const std::uint8_t* rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// The sample at column x of a row of `bits`-bit samples, most significant first.
int sample(const std::uint8_t* row, int x, int bits) {
    // For x = 5 at 2 bits there are 4 samples a byte, so the sample is in byte 1 with a shift of 8
    // - 2 * 2 = 4. Depths above 8 would divide to zero here; read_png refuses 16 bits before any
    // row is taken.
    if (bits == 8) return row[x];
    const int per_byte = 8 / bits;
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
        // The test on x stops inside the last byte, whose spare bits are padding: at 1 bit and a
        // width of 10, the second byte gives two samples.
        for (int k = 1; k <= per_byte && x < width; ++k) to[x++] = static_cast<std::uint8_t>((byte >> (8 - bits * k)) & mask);
    }
}
}  // namespace

// The length is tested first because png_sig_cmp reads eight bytes whatever the file holds.
bool is_png(const Bytes& file) { return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0; }

PngFacts png_facts(const std::string& name, const Bytes& file) {
    Reader r(file);
    PngFacts f;
    // Each function that calls libpng sets its own jump point, since a jump into a function that
    // has returned is undefined. The throw then unwinds normally and the Reader frees libpng's
    // structures.
    if (setjmp(png_jmpbuf(r.png))) throw Failure(name, "not a readable PNG: " + r.source.error);
    png_read_info(r.png, r.info);
    f.width = static_cast<int>(png_get_image_width(r.png, r.info));
    f.height = static_cast<int>(png_get_image_height(r.png, r.info));
    f.bit_depth = png_get_bit_depth(r.png, r.info);
    f.colour_type = png_get_color_type(r.png, r.info);
    f.interlace = png_get_interlace_type(r.png, r.info);
    png_colorp colours = nullptr;
    if (png_get_PLTE(r.png, r.info, &colours, &f.palette_entries) == 0) f.palette_entries = 0;
    png_bytep alpha = nullptr;
    png_color_16p unused = nullptr;
    if (png_get_tRNS(r.png, r.info, &alpha, &f.transparent_entries, &unused) == 0) f.transparent_entries = 0;
    return f;
}

namespace {
// Deflate writes at most 258 bytes for two bits: no PNG's rows are more than this
// many times its file.
constexpr std::uint64_t MOST_INFLATION = 1032;

// Grows `pixels` to hold `size` bytes, no faster than the rows read prove them, and
// never past the whole picture.
void grow_to(Bytes& pixels, std::size_t size, std::size_t whole) {
    // Doubling keeps the number of copies low, and the cap avoids reserving past the picture: for
    // size 1000, capacity 600 and whole 1100 it reserves 1100, not 1200.
    if (pixels.capacity() < size) pixels.reserve(std::min(whole, std::max(size, pixels.capacity() * 2)));
    pixels.resize(size);
}
}  // namespace

Picture read_png(const std::string& name, const Bytes& file, const Palette* map_to) {
    Reader r(file);
    Picture p;
    // declared before the jump point, so a libpng error cannot skip their release
    std::vector<std::uint8_t> rows;
    std::vector<png_bytep> row_pointers;
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    if (setjmp(png_jmpbuf(r.png))) throw Failure(name, "not a readable PNG: " + r.source.error);
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const int bits = png_get_bit_depth(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    check_picture_size(name, width, height);
    if (bits == 16) throw Failure(name, "16 bits a sample; only 8-bit colour or 1 to 8-bit indexed PNGs are read");
    const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (!indexed && map_to == nullptr) {
        throw Failure(name, "not an indexed PNG; give --palette FILE to map its colours to indices");
    }
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    // Interlace handling must be asked for before png_read_update_info, and the row size read
    // after it, so that the size fits the rows libpng will deliver.
    if (interlaced) png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const std::size_t row_bytes = png_get_rowbytes(r.png, r.info);
    // a header's claim is held to what the file could hold before memory is taken for it
    if ((std::uint64_t(row_bytes) + 1) * height > MOST_INFLATION * file.size()) {
        throw Failure(name, "its header claims " + std::to_string(width) + "x" + std::to_string(height) +
                                " pixels, more than its " + std::to_string(file.size()) + " bytes can hold");
    }

    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    p.has_palette = true;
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
    } else {
        // grey or colour, with or without alpha: each colour to the first index holding it
        for (int i = map_to->entries - 1; i >= 0; --i) {
            const std::uint8_t* c = map_to->rgb.data() + i * 3;
            index_of[std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]] = static_cast<std::uint8_t>(i);
        }
        p.palette = *map_to;
    }
    const int channels = png_get_channels(r.png, r.info);
    const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    const int grey_max = (1 << bits) - 1;
    // Keys have 24 bits, so this value matches none and the first pixel is always looked up. After
    // that a run of one colour costs one lookup, and the pair carries over from row to row.
    std::uint32_t last_key = 0xFFFFFFFF;
    std::uint8_t last_index = 0;
    const auto take_row = [&](const std::uint8_t* row, png_uint_32 y, std::uint8_t* to) {
        if (indexed) {
            unpack(row, width, bits, to);
            // With a full palette, such as 16 entries at 4 bits, no sample can lie past the end
            // and the scan is skipped.
            if (entries >= (1 << bits)) return;
            for (png_uint_32 x = 0; x < width; ++x) {
                if (to[x] >= entries) {
                    throw Failure(name, "the pixel at " + std::to_string(x) + "," + std::to_string(y) +
                                            " has index " + std::to_string(to[x]) + ", past its palette of " +
                                            std::to_string(entries) + " colours");
                }
            }
            return;
        }
        for (png_uint_32 x = 0; x < width; ++x) {
            std::uint8_t rgb[3];
            if (grey) {
                // Scales a grey level to 0 to 255, so that level 8 of 15 becomes 136. Stepping by
                // `channels` passes over an alpha sample, which plays no part in the match.
                const int level = sample(row, static_cast<int>(x * channels), bits) * 255 / grey_max;
                rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(level);
            } else {
                std::memcpy(rgb, row + std::size_t(x) * channels, 3);
            }
            const std::uint32_t key = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
            if (key != last_key) {
                const auto found = index_of.find(key);
                if (found == index_of.end()) {
                    throw Failure(name, "the colour " + hex_colour(rgb) + " at " + std::to_string(x) + "," +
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
        // These pointers aim into `rows`, which must not be resized from here until the last row
        // is taken.
        for (png_uint_32 y = 0; y < height; ++y) row_pointers[y] = rows.data() + row_bytes * y;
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
        // Growing may move the pixels, so the row's destination is worked out only afterwards.
        grow_to(p.pixels, std::size_t(y + 1) * width, whole);
        take_row(rows.data(), y, p.pixels.data() + std::size_t(y) * width);
    }
    // Reading on to the end chunk means a file cut off after its last row is still refused.
    png_read_end(r.png, nullptr);
    return p;
}
