/*
 * Turns the bytes of a bitmap into palette indices, the top row first. read_bmp takes the header's
 * fields and fills the facts, then hands 24 and 32-bit files to colours_to_palette, which needs a
 * palette from the caller. Indexed files go on through checks of format and size, then the
 * palette, then the pixels, which RunDecoder or a plain unpacking loop leaves in the file's order
 * of rows. Turning the rows over and holding the indices against the palette come last. A palette
 * of an odd size is noted as a guess and read on; data that can't be read throws.
 */
#include "formats/pictures/bmp_read.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <string>

#include "formats/pictures/bmp_colours.h"
#include "formats/pictures/byte_order.h"
#include "formats/pictures/picture_bounds.h"

namespace {
constexpr std::size_t FILE_HEADER = 14;
constexpr std::uint32_t CORE_HEADER = 12;  // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr std::uint32_t RGB = 0, RLE8 = 1, RLE4 = 2;
// A run of two bytes gives at most 255 pixels, and an end of line or of the
// picture leaves the rest 0: refused past this many pixels a byte.
constexpr std::uint64_t MOST_RLE = 4096;

// Apart from the 12-byte header the smallest size let through is 40, so read_bmp can take fields
// up to byte 35 of the header once it knows the header is all there.
bool known_header(std::uint32_t size) {
    return size == CORE_HEADER || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// Run-length data into rows of `width`, in the file's order of rows (from the
// bottom unless top-down); pixels a run never reaches stay 0.
class RunDecoder {
public:
    RunDecoder(const std::uint8_t* data, std::size_t size, int width, int height, int bits)
        : data_(data), size_(size), width_(width), height_(height), bits_(bits) {}

    // Returns whether the data ended before its end-of-picture mark.
    bool decode(std::vector<std::uint8_t>& rows) {
        const std::size_t whole = std::size_t(width_) * height_;
        int x = 0, y = 0;
        const auto put = [&](int value) {
            // a run past the row's end is cut there, as the row ends
            if (x >= width_ || y >= height_) return;
            // The size asked for ends with row y, not with the picture, so a tall header alone
            // does not ask for all its rows. std::max keeps a longer buffer from being asked to
            // shrink.
            grow_pixels(rows, std::max(rows.size(), std::size_t(y + 1) * width_), whole);
            rows[std::size_t(y) * width_ + x++] = static_cast<std::uint8_t>(value);
        };
        // Ending the last row brings y to the height and stops the loop, so data without an
        // end-of-picture mark after that still counts as whole.
        while (y < height_) {
            if (size_ - at_ < 2) return true;
            const int count = data_[at_];
            const int value = data_[at_ + 1];
            at_ += 2;
            if (count > 0) {
                // At 4 bits the two halves of the byte take turns, the high one first: a count of
                // 5 with the value 0x12 gives 1, 2, 1, 2, 1.
                for (int k = 0; k < count; ++k) put(bits_ == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 15));
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++y;
            } else if (value == 1) {  // end of picture
                break;
            } else if (value == 2) {  // move right and up
                if (size_ - at_ < 2) return true;
                // A move may land past the row's end, where put drops pixels until an end of line
                // sets x back to 0; one past the last row ends the loop.
                x += data_[at_];
                y += data_[at_ + 1];
                at_ += 2;
            } else {  // `value` pixels as they are, padded to a whole word
                // An odd count of 4-bit pixels rounds up: 5 pixels take 3 bytes, and a fourth byte
                // pads them.
                const std::size_t bytes = bits_ == 8 ? std::size_t(value) : (std::size_t(value) + 1) / 2;
                if (size_ - at_ < bytes) return true;
                for (int k = 0; k < value; ++k) {
                    const int byte = data_[at_ + (bits_ == 8 ? k : k / 2)];
                    put(bits_ == 8 ? byte : (k % 2 == 0 ? byte >> 4 : byte & 15));
                }
                at_ += bytes + (bytes & 1);
                // The padding byte may be missing at the very end of the data. Without this, at_
                // would pass size_ and the next size_ - at_ would wrap to a huge count.
                at_ = std::min(at_, size_);
            }
        }
        // Adds the rows the data never reached, so the caller can count on width x height pixels.
        grow_pixels(rows, whole, whole);
        return false;
    }

private:
    // Borrowed: the bytes must outlive the decoder.
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    int width_, height_, bits_;
};

// A BMP of colours, each to the first index of the palette given that holds it.
IndexedPicture colours_to_palette(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                                  PictureFacts& facts) {
    // Asked first, so a caller without a palette learns of it before any pixels are decoded.
    if (options.map_to == nullptr) throw PictureNeedsPalette("not an indexed BMP");
    const ColourPicture colours = read_bmp_colours(data, size, options.limits);
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    // Goes from the last entry down so that the lowest index is written last and stays: a colour
    // held at 3 and 7 maps to 3.
    for (int i = options.map_to->entries - 1; i >= 0; --i) {
        const std::uint8_t* c = options.map_to->rgb.data() + i * 3;
        index_of[std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]] = static_cast<std::uint8_t>(i);
    }
    IndexedPicture p;
    p.width = colours.width;
    p.height = colours.height;
    p.palette = *options.map_to;
    p.pixels.resize(std::size_t(p.width) * p.height);
    for (std::size_t at = 0; at < p.pixels.size(); ++at) {
        const std::uint8_t* c = colours.rgba.data() + at * 4;
        const auto found = index_of.find(std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]);
        if (found == index_of.end()) {
            char hex[8];
            // Seven characters and the closing zero fill the 8 bytes exactly.
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c[0], c[1], c[2]);
            throw PictureError(std::string("the colour ") + hex + " at " + std::to_string(at % p.width) + "," +
                               std::to_string(at / p.width) + " is not in the palette");
        }
        p.pixels[at] = found->second;
    }
    // The file has no palette of its own to count; the one in p came from the options.
    facts.palette_entries = 0;
    return p;
}
}  // namespace

bool is_bmp(const std::uint8_t* data, std::size_t size) {
    // The size is tested first, as the header's size field ends at byte 18.
    return size >= FILE_HEADER + 4 && data[0] == 'B' && data[1] == 'M' && known_header(le32(data + FILE_HEADER));
}

IndexedPicture read_bmp(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts) {
    if (size < FILE_HEADER + 4) throw PictureError("not a readable BMP: the file ends inside its header");
    const std::uint32_t header = le32(data + FILE_HEADER);
    if (!known_header(header)) throw PictureError("not a readable BMP: a header of " + std::to_string(header) + " bytes");
    if (size < FILE_HEADER + header) throw PictureError("not a readable BMP: the file ends inside its header");
    const std::uint8_t* h = data + FILE_HEADER;
    const bool core = header == CORE_HEADER;
    // The OS/2 header holds unsigned 16-bit sizes. The others hold signed 32-bit ones, where a
    // negative height means the top row comes first.
    const std::int64_t width = core ? std::int64_t(le16(h + 4)) : std::int64_t(std::int32_t(le32(h + 4)));
    const std::int64_t stored_height = core ? std::int64_t(le16(h + 6)) : std::int64_t(std::int32_t(le32(h + 8)));
    const int bits = static_cast<int>(le16(h + (core ? 10 : 14)));
    const std::uint32_t compression = core ? RGB : le32(h + 16);
    const std::uint32_t colours_used = core ? 0 : le32(h + 32);
    const bool top_down = stored_height < 0;
    // 64 bits leave room to negate even -2147483648; the facts below then cap it to an int.
    const std::int64_t height = top_down ? -stored_height : stored_height;
    facts.width = static_cast<int>(std::clamp<std::int64_t>(width, INT32_MIN, INT32_MAX));
    facts.height = static_cast<int>(std::min<std::int64_t>(height, INT32_MAX));
    facts.bits_per_pixel = bits;
    const char* packing = compression == RLE8 ? "RLE8" : compression == RLE4 ? "RLE4" : "uncompressed";
    facts.kind = std::string(core ? "BMP (OS/2)" : "BMP") + ", " + packing + ", " + (top_down ? "top-down" : "bottom-up");

    // Leaves before the checks below, which are for indexed pixels only. The facts are already
    // filled, so they hold even for a file that is refused.
    if (bits == 24 || bits == 32) return colours_to_palette(data, size, options, facts);
    if (bits != 1 && bits != 4 && bits != 8) {
        throw PictureError(std::to_string(bits) + " bits a pixel; only 1, 4, 8, 24 and 32-bit BMPs are read");
    }
    const bool runs = compression == RLE8 || compression == RLE4;
    if (compression != RGB && !runs) {
        throw PictureError("compression " + std::to_string(compression) + "; only uncompressed, RLE8 and RLE4 BMPs are read");
    }
    if ((compression == RLE8 && bits != 8) || (compression == RLE4 && bits != 4)) {
        throw PictureError(std::string(packing) + " with " + std::to_string(bits) + " bits a pixel");
    }
    if (width < 1 || height < 1) {
        throw PictureError("its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    }
    check_picture_limits(width, height, options.limits);

    // the palette: from the header's end up to the pixels, in the file's order
    IndexedPicture p;
    const std::size_t entry = core ? 3 : 4;
    const std::uint32_t offset = le32(data + 10);
    const std::size_t table = FILE_HEADER + header + (compression == 3 && header == 40 ? 12 : 0);
    // A count of 0 stands for the full palette: 16 entries at 4 bits.
    std::size_t entries = colours_used != 0 ? colours_used : std::size_t{1} << bits;
    if (entries > (std::size_t{1} << bits)) {
        facts.guesses.push_back("its header counts " + std::to_string(colours_used) + " colours for " +
                                std::to_string(bits) + " bits: " + std::to_string(1 << bits) + " taken");
        entries = std::size_t{1} << bits;
    }
    // The palette ends where the pixels start, or at the file's end if the offset points before
    // the table. With the table at byte 54 and pixels at 86, there is room for 32 / 4 = 8 entries.
    const std::size_t table_end = std::min<std::size_t>(size, offset >= table ? offset : size);
    const std::size_t room = table_end > table ? (table_end - table) / entry : 0;
    if (room < entries) {
        facts.guesses.push_back("its palette holds " + std::to_string(room) + " of the " + std::to_string(entries) +
                                " colours its header counts");
        // A short palette can pass here because the last loop refuses any pixel that names an
        // entry beyond it.
        entries = room;
    }
    if (entries == 0) throw PictureError("no palette: an indexed BMP needs one");
    p.palette.entries = static_cast<int>(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        // Colours are stored blue, green, red; a fourth byte, where there is one, is passed over.
        const std::uint8_t* c = data + table + i * entry;
        p.palette.rgb[i * 3] = c[2];
        p.palette.rgb[i * 3 + 1] = c[1];
        p.palette.rgb[i * 3 + 2] = c[0];
    }
    facts.palette_entries = static_cast<int>(entries);
    // Must come before size - offset, which would wrap; past it at least one byte of pixels is
    // left.
    if (offset >= size) throw PictureError("its pixel data would start at byte " + std::to_string(offset) + ", past its end");

    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    const std::uint8_t* pixels = data + offset;
    const std::size_t pixel_bytes = size - offset;
    std::vector<std::uint8_t> rows;  // in the file's order of rows
    if (runs) {
        check_data_holds(width, height, size, MOST_RLE);
        RunDecoder decoder(pixels, pixel_bytes, p.width, p.height, bits);
        if (decoder.decode(rows)) throw PictureError("its run-length data ends early, before its end-of-picture mark");
    } else {
        // Rows are padded to 32 bits: 10 pixels of 4 bits are 40 bits, so (40 + 31) / 32 * 4 = 8
        // bytes.
        const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
        // Counts the whole rows present, padding included, before memory is taken for the pixels.
        if (pixel_bytes / stride < std::size_t(height)) {
            throw PictureError("its pixel data ends early: " + std::to_string(pixel_bytes / stride) + " of " +
                               std::to_string(height) + " rows");
        }
        rows.resize(std::size_t(width) * height);
        const int per_byte = 8 / bits;
        for (int y = 0; y < p.height; ++y) {
            const std::uint8_t* in = pixels + stride * y;
            std::uint8_t* out = rows.data() + std::size_t(y) * p.width;
            for (int x = 0; x < p.width; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = 8 - bits * (x % per_byte + 1);
                out[x] = static_cast<std::uint8_t>((in[x / per_byte] >> shift) & ((1 << bits) - 1));
            }
        }
    }
    if (top_down) {
        p.pixels = std::move(rows);
    } else {
        p.pixels.resize(rows.size());
        for (int y = 0; y < p.height; ++y) {
            // With 3 rows, row 0 of the picture is row 2 of the file.
            std::copy_n(rows.data() + std::size_t(p.height - 1 - y) * p.width, p.width, p.pixels.data() + std::size_t(y) * p.width);
        }
    }
    // Done after the rows are turned, so the place named in the error counts from the picture's
    // top left.
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int index = p.pixels[std::size_t(y) * p.width + x];
            if (index >= p.palette.entries) {
                throw index_past_palette(x, y, index, p.palette.entries);
            }
        }
    }
    return p;
}
