/*
 * Turns a BMP of 24 or 32 bits a pixel, held in memory, into RGBA rows, top row first. The reader
 * begins with the same test that is_colour_bmp offers to callers, then goes through the header,
 * the colour masks, the dimensions and the length of the pixel data. Only after these does it
 * allocate the picture and copy, so a file refused on the way costs no pixel memory.
 */
#include "formats/pictures/bmp_colours.h"

#include <string>

#include "formats/pictures/bmp_read.h"
#include "formats/pictures/byte_order.h"
#include "formats/pictures/picture_bounds.h"

namespace {
constexpr std::size_t FILE_HEADER = 14;
constexpr std::uint32_t RGB = 0, BITFIELDS = 3;
constexpr std::uint32_t RED = 0xFF0000, GREEN = 0xFF00, BLUE = 0xFF;

// A 12-byte header holds width and height in 16 bits each, which puts the bit count at byte 10;
// with 32-bit sizes it lies at 14.
int bits_of(const std::uint8_t* data) {
    const std::uint8_t* h = data + FILE_HEADER;
    return static_cast<int>(le16(h + (le32(h) == 12 ? 10 : 14)));
}
}  // namespace

bool is_colour_bmp(const std::uint8_t* data, std::size_t size) {
    // Sixteen header bytes just cover the bit count at its later place, bytes 14 and 15.
    if (!is_bmp(data, size) || size < FILE_HEADER + 16) return false;
    const int bits = bits_of(data);
    return bits == 24 || bits == 32;
}

ColourPicture read_bmp_colours(const std::uint8_t* data, std::size_t size, const PictureLimits& limits) {
    if (!is_colour_bmp(data, size)) throw PictureError("not a BMP of 24 or 32 bits a pixel");
    const std::uint32_t header = le32(data + FILE_HEADER);
    if (size < FILE_HEADER + header) throw PictureError("not a readable BMP: the file ends inside its header");
    const std::uint8_t* h = data + FILE_HEADER;
    const bool core = header == 12;
    const std::int64_t width = core ? std::int64_t(le16(h + 4)) : std::int64_t(std::int32_t(le32(h + 4)));
    const std::int64_t stored_height = core ? std::int64_t(le16(h + 6)) : std::int64_t(std::int32_t(le32(h + 8)));
    const int bits = bits_of(data);
    const std::uint32_t compression = core ? RGB : le32(h + 16);
    // Bit fields at 24 bits fall through to the next branch and are refused as compression 3.
    if (compression == BITFIELDS && bits == 32) {
        // the masks follow a 40-byte header, or are a longer header's own fields: the same bytes
        const std::size_t at = FILE_HEADER + 40;
        if (size < at + 12) throw PictureError("not a readable BMP: the file ends inside its bit fields");
        if (le32(data + at) != RED || le32(data + at + 4) != GREEN || le32(data + at + 8) != BLUE) {
            throw PictureError("bit fields other than 8-bit red, green and blue");
        }
    } else if (compression != RGB) {
        throw PictureError("compression " + std::to_string(compression) + " at " + std::to_string(bits) +
                           " bits a pixel; only uncompressed " + std::to_string(bits) + "-bit BMPs are read");
    }
    const bool top_down = stored_height < 0;
    // In 64 bits even a stored height of -2147483648 can be negated without overflow.
    const std::int64_t height = top_down ? -stored_height : stored_height;
    if (width < 1 || height < 1) {
        throw PictureError("its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    }
    check_picture_limits(width, height, limits);
    const std::uint32_t offset = le32(data + 10);
    if (offset >= size) throw PictureError("its pixel data would start at byte " + std::to_string(offset) + ", past its end");
    // Stored rows fill whole 4-byte units: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 * 4
    // gives 12 bytes.
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::size_t pixel_bytes = size - offset;
    // The last row needs its padding too: 23 bytes at a stride of 12 count as 1 row.
    if (pixel_bytes / stride < std::size_t(height)) {
        throw PictureError("its pixel data ends early: " + std::to_string(pixel_bytes / stride) + " of " +
                           std::to_string(height) + " rows");
    }
    ColourPicture p;
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    p.rgba.resize(std::size_t(p.width) * p.height * 4);
    const std::size_t step = std::size_t(bits) / 8;
    for (int y = 0; y < p.height; ++y) {
        // In a bottom-up file of 4 rows, output row 0 comes from stored row 3.
        const std::uint8_t* in = data + offset + stride * std::size_t(top_down ? y : p.height - 1 - y);
        std::uint8_t* out = p.rgba.data() + std::size_t(y) * p.width * 4;
        for (int x = 0; x < p.width; ++x, in += step, out += 4) {
            // blue, green, red; a 32-bit pixel's fourth byte is most often unused, so not alpha
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
        }
    }
    return p;
}
