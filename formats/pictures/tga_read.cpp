/*
 * Turns a TGA held in memory into top-down, left-to-right indices with a palette. The header is
 * checked first, then the palette is built from the colour map or as a grey ramp, and the pixels
 * are gathered in the file's own order, copied or unpacked from runs. Only then are rows and
 * columns put the right way round, with each index checked against the palette. Each stage relies
 * on the bounds set by the one before, so their order matters.
 */
#include "formats/pictures/tga_read.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/pictures/byte_order.h"
#include "formats/pictures/picture_bounds.h"

namespace {
constexpr std::size_t HEADER = 18;
constexpr int MAPPED = 1, GREY = 3, MAPPED_RUNS = 9, GREY_RUNS = 11;
constexpr int RIGHT_TO_LEFT = 0x10, TOP_DOWN = 0x20;
// a packet of two bytes gives at most 128 pixels
constexpr std::uint64_t MOST_RUN = 64;

// A 15 or 16-bit colour, 5 bits each of red, green and blue, widened to 8.
std::uint8_t widen(std::uint32_t five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); }
}  // namespace

IndexedPicture read_tga(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts) {
    // Covers all the fixed offsets read below, the last being byte 17.
    if (size < HEADER) throw PictureError("not a readable TGA: the file ends inside its header");
    const int id_length = data[0];
    const int map_type = data[1];
    const int type = data[2];
    const int map_first = static_cast<int>(le16(data + 3));
    const int map_length = static_cast<int>(le16(data + 5));
    const int map_bits = data[7];
    const int width = static_cast<int>(le16(data + 12));
    const int height = static_cast<int>(le16(data + 14));
    const int bits = data[16];
    const int descriptor = data[17];
    const bool runs = type == MAPPED_RUNS || type == GREY_RUNS;
    const bool grey = type == GREY || type == GREY_RUNS;
    // Set before the checks, so the caller has the facts even when the picture is refused.
    facts.width = width;
    facts.height = height;
    facts.bits_per_pixel = bits;
    facts.kind = std::string("TGA type ") + std::to_string(type) + (runs ? ", run-length" : ", uncompressed") +
                 ((descriptor & TOP_DOWN) != 0 ? ", top-down" : ", bottom-up");

    if (type != MAPPED && type != MAPPED_RUNS && !grey) {
        throw PictureError("TGA type " + std::to_string(type) +
                           "; only colour-mapped (types 1 and 9) and grey (3 and 11) TGAs are read");
    }
    if (bits != 8) throw PictureError(std::to_string(bits) + " bits a pixel; only 8-bit indices are read");
    if (!grey && map_type != 1) throw PictureError("a colour-mapped TGA without a colour map");
    // A zero width has to stop here, because later messages and positions divide by it.
    if (width < 1 || height < 1) {
        throw PictureError("its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    }
    check_picture_limits(width, height, options.limits);

    IndexedPicture p;
    p.width = width;
    p.height = height;
    // The colour map, if there is one, begins after the header and an identification field of up
    // to 255 bytes.
    std::size_t at = HEADER + std::size_t(id_length);
    // Rounds up to whole bytes: 15 bits take 2 and 24 take 3.
    const std::size_t entry = std::size_t(map_bits + 7) / 8;
    // A grey picture may carry a map too; its bytes are counted here so that they are skipped, but
    // its colours are not used.
    const std::size_t map_bytes = map_type == 1 ? entry * std::size_t(map_length) : 0;
    // Besides guarding the map reads, this keeps `size - at` from wrapping below zero once `at`
    // has moved past the map.
    if (size < at + map_bytes) throw PictureError("not a readable TGA: the file ends inside its colour map");
    if (grey) {
        for (int i = 0; i < 256; ++i) p.palette.rgb[i * 3] = p.palette.rgb[i * 3 + 1] = p.palette.rgb[i * 3 + 2] = static_cast<std::uint8_t>(i);
        p.palette.entries = 256;
        facts.guesses.push_back("grey levels taken as indices, a grey ramp as the palette");
    } else {
        if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32) {
            throw PictureError("colour map entries of " + std::to_string(map_bits) + " bits");
        }
        // Keeps each index written below within 0 to 255: a map starting at 200 with 100 entries
        // would run to 299 and is refused.
        if (map_first + map_length > 256) {
            throw PictureError("its colour map holds entries " + std::to_string(map_first) + " to " +
                               std::to_string(map_first + map_length - 1) + ", past the 256 an 8-bit index reaches");
        }
        if (map_first > 0) facts.guesses.push_back("its colour map starts at entry " + std::to_string(map_first) + ": those before are black");
        if (entry == 2) facts.guesses.push_back("15-bit colours widened to 8 bits a channel");
        for (int i = 0; i < map_length; ++i) {
            const std::uint8_t* c = data + at + entry * std::size_t(i);
            std::uint8_t* rgb = p.palette.rgb.data() + std::size_t(map_first + i) * 3;
            if (entry == 2) {
                const std::uint32_t v = le16(c);
                // Red is in the high bits and blue in the low ones; the top bit of the word is
                // ignored. Widening repeats the high bits at the bottom, so 31 becomes 255 and 16
                // becomes 132.
                rgb[0] = widen(v >> 10 & 31), rgb[1] = widen(v >> 5 & 31), rgb[2] = widen(v & 31);
            } else {
                // The file stores blue, green, red; the fourth byte of a 32-bit entry is not read.
                rgb[0] = c[2], rgb[1] = c[1], rgb[2] = c[0];
            }
        }
        // Counts the entries before the map's start as well, so a map of 16 colours starting at 16
        // gives 32 and pixel values need no offset.
        p.palette.entries = map_first + map_length;
    }
    facts.palette_entries = p.palette.entries;
    at += map_bytes;

    const std::size_t whole = std::size_t(width) * height;
    const std::uint8_t* in = data + at;
    const std::size_t in_bytes = size - at;
    std::vector<std::uint8_t> rows;  // in the file's order
    if (!runs) {
        // Extra bytes after the pixels are allowed. The message counts whole rows: 35 bytes at a
        // width of 10 are 3 rows.
        if (in_bytes < whole) {
            throw PictureError("its pixel data ends early: " + std::to_string(in_bytes / std::size_t(width)) + " of " +
                               std::to_string(height) + " rows");
        }
        rows.assign(in, in + whole);
    } else {
        // Comes before the loop so that a size the file could not fill is tested before `rows`
        // grows towards it.
        check_data_holds(width, height, size, MOST_RUN);
        std::size_t from = 0;
        while (rows.size() < whole) {
            if (from == in_bytes) {
                throw PictureError("its run-length data ends early, at row " + std::to_string(rows.size() / std::size_t(width)) +
                                   " of " + std::to_string(height));
            }
            const int packet = in[from++];
            // The low seven bits hold the count less one: 0x83 repeats the next byte 4 times, 0x03
            // is followed by 4 bytes of its own. Packets may cross rows, and one that runs past
            // the last pixel is cut short, so `rows` never exceeds `whole`.
            const std::size_t count = std::min<std::size_t>(std::size_t(packet & 0x7F) + 1, whole - rows.size());
            const std::size_t need = packet & 0x80 ? 1 : count;
            // `from` is at most `in_bytes` here, so the subtraction cannot wrap.
            if (in_bytes - from < need) {
                throw PictureError("its run-length data ends early, at row " + std::to_string(rows.size() / std::size_t(width)) +
                                   " of " + std::to_string(height));
            }
            grow_pixels(rows, rows.size() + count, whole);
            // Taken after the growth, which may have moved the buffer.
            std::uint8_t* out = rows.data() + rows.size() - count;
            if (packet & 0x80) {
                std::memset(out, in[from], count);
            } else {
                std::memcpy(out, in + from, count);
            }
            from += need;
        }
    }
    p.pixels.resize(whole);
    const bool top_down = (descriptor & TOP_DOWN) != 0;
    const bool mirrored = (descriptor & RIGHT_TO_LEFT) != 0;
    for (int y = 0; y < height; ++y) {
        // A bottom-up file holds its lowest row first: with a height of 3, row 0 comes from the
        // file's row 2.
        const std::uint8_t* src = rows.data() + std::size_t(top_down ? y : height - 1 - y) * width;
        std::uint8_t* out = p.pixels.data() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = src[mirrored ? width - 1 - x : x];
            // Checked after the turning, so the error gives the position in the finished picture.
            // A grey ramp has all 256 entries and cannot fail here.
            if (out[x] >= p.palette.entries) {
                throw index_past_palette(x, y, out[x], p.palette.entries);
            }
        }
    }
    return p;
}
