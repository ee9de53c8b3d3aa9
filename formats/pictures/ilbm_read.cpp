/*
 * Turns an IFF FORM of type ILBM or PBM into palette indices. chunks_of() walks the chunks once
 * and keeps pointers into the caller's bytes; read_ilbm() then checks the header, builds the
 * palette and pulls the BODY row by row through a BodyReader. An ILBM row is put together from its
 * bit planes, a PBM row copied as it is. The header's claims are tested before memory is taken for
 * pixels, and each row's indices before the next row is read.
 */
#include "formats/pictures/ilbm_read.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/pictures/byte_order.h"
#include "formats/pictures/picture_bounds.h"

namespace {
constexpr std::size_t FORM_HEADER = 12;
constexpr int MASK_PLANE = 1, MASK_TRANSPARENT_COLOUR = 2;
// ByteRun1 makes 128 bytes of two, and a byte of one plane holds 8 pixels' bits
constexpr std::uint64_t MOST_BYTERUN = 512;
constexpr std::uint32_t CAMG_HAM = 0x800, CAMG_HALF_BRITE = 0x80;

bool form_of(const std::uint8_t* data, std::size_t size, const char* kind) {
    return size >= FORM_HEADER && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, kind, 4) == 0;
}

struct Chunks {
    const std::uint8_t* bmhd = nullptr;
    const std::uint8_t* cmap = nullptr;
    std::size_t cmap_bytes = 0;
    const std::uint8_t* body = nullptr;
    std::size_t body_bytes = 0;
    std::uint32_t camg = 0;
    bool cut_short = false;  // a chunk claims more than the file holds
};

Chunks chunks_of(const std::uint8_t* data, std::size_t size) {
    Chunks c;
    std::size_t at = FORM_HEADER;
    // `at` starts at 12, which form_of() has shown the file to hold, and is later held to `size`,
    // so the subtraction cannot wrap. Fewer than 8 bytes left cannot hold an id and a length.
    while (size - at >= 8) {
        const std::uint8_t* id = data + at;
        std::size_t length = be32(data + at + 4);
        at += 8;
        // A length past the end is cut to what is left, so a BODY that claims too much can still
        // be read if its rows are there.
        if (length > size - at) {
            length = size - at;
            c.cut_short = true;
        }
        const std::uint8_t* body = data + at;
        // A shorter BMHD counts as absent, which keeps the fixed offsets read_ilbm() uses inside
        // the chunk.
        if (std::memcmp(id, "BMHD", 4) == 0 && length >= 20) c.bmhd = body;
        if (std::memcmp(id, "CMAP", 4) == 0) c.cmap = body, c.cmap_bytes = length;
        if (std::memcmp(id, "CAMG", 4) == 0 && length >= 4) c.camg = be32(body);
        if (std::memcmp(id, "BODY", 4) == 0) {
            c.body = body;
            c.body_bytes = length;
            break;  // the picture's data is the last chunk it needs
        }
        // Chunks are padded to an even length: one of 5 bytes takes 6. The pad byte may be missing
        // at the file's end, hence the clamp.
        at += length + (length & 1);
        at = std::min(at, size);
    }
    return c;
}

// The rows of the BODY, one after another, plain or ByteRun1: a signed count n, then
// n + 1 bytes as they are (0 to 127) or one byte 1 - n times (-1 to -127).
class BodyReader {
public:
    BodyReader(const std::uint8_t* data, std::size_t size, bool runs) : data_(data), size_(size), runs_(runs) {}

    // Fills `to` with the next `count` bytes of rows; false when the body ends first.
    bool next(std::uint8_t* to, std::size_t count) {
        if (!runs_) {
            if (size_ - at_ < count) return false;
            std::memcpy(to, data_ + at_, count);
            at_ += count;
            return true;
        }
        std::size_t filled = 0;
        while (filled < count) {
            // The rest of a run is served before a new count is read, and is kept between calls: a
            // run of 10 with 4 bytes to go in the row gives 4 now and 6 at the start of the next.
            if (pending_ > 0) {
                const std::size_t n = std::min(pending_, count - filled);
                if (repeat_) {
                    std::memset(to + filled, value_, n);
                } else {
                    if (size_ - at_ < n) return false;
                    std::memcpy(to + filled, data_ + at_, n);
                    at_ += n;
                }
                filled += n;
                pending_ -= n;
                continue;
            }
            if (at_ == size_) return false;
            // The count is signed: 2 means three bytes as they are, 0xFD (-3) four copies of the
            // next byte. -128 does nothing, and the loop goes on to another count.
            const auto n = static_cast<std::int8_t>(data_[at_++]);
            if (n >= 0) {
                repeat_ = false;
                pending_ = std::size_t(n) + 1;
            } else if (n != -128) {
                if (at_ == size_) return false;
                repeat_ = true;
                value_ = data_[at_++];
                pending_ = std::size_t(1 - n);
            }
        }
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool runs_;
    // a run may go on past a row's end into the next, as some writers do
    std::size_t pending_ = 0;
    bool repeat_ = false;
    std::uint8_t value_ = 0;
};
}  // namespace

bool is_ilbm(const std::uint8_t* data, std::size_t size) { return form_of(data, size, "ILBM"); }
bool is_pbm(const std::uint8_t* data, std::size_t size) { return form_of(data, size, "PBM "); }

IndexedPicture read_ilbm(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                         PictureFacts& facts) {
    const bool chunky = is_pbm(data, size);
    facts.kind = chunky ? "IFF PBM" : "IFF ILBM";
    if (!chunky && !is_ilbm(data, size)) throw PictureError("not a readable IFF picture: no FORM of ILBM or PBM");
    const Chunks c = chunks_of(data, size);
    if (c.bmhd == nullptr) throw PictureError("not a readable IFF picture: no BMHD chunk");
    const int width = static_cast<int>(be16(c.bmhd));
    const int height = static_cast<int>(be16(c.bmhd + 2));
    const int planes = c.bmhd[8];
    const int masking = c.bmhd[9];
    const int compression = c.bmhd[10];
    const int transparent = static_cast<int>(be16(c.bmhd + 12));
    // The facts are filled before the refusals below, so a caller still learns the size and kind
    // of a picture that is refused.
    facts.width = width;
    facts.height = height;
    facts.bits_per_pixel = planes;
    facts.kind += compression == 1 ? ", ByteRun1" : compression == 0 ? ", uncompressed" : "";
    if (masking == MASK_PLANE) facts.kind += ", mask plane";
    if (c.cut_short) facts.guesses.push_back("a chunk claims more bytes than the file holds: read to its end");

    if (compression > 1) throw PictureError("compression " + std::to_string(compression) + "; only uncompressed and ByteRun1 are read");
    if (chunky ? planes != 8 : (planes < 1 || planes > 8)) {
        throw PictureError(std::to_string(planes) + " bit planes; only 1 to 8 (PBM: 8) are read");
    }
    if ((c.camg & CAMG_HAM) != 0) throw PictureError("a HAM picture holds colours, not indices");
    if (width < 1 || height < 1) {
        throw PictureError("its header claims " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    }
    check_picture_limits(width, height, options.limits);
    if (c.body == nullptr) throw PictureError("not a readable IFF picture: no BODY chunk");

    IndexedPicture p;
    p.width = width;
    p.height = height;
    const int colours = 1 << planes;
    if (c.cmap != nullptr && c.cmap_bytes >= 3) {
        // A last entry of fewer than 3 bytes is dropped, as are entries past 256: 50 bytes give 16
        // colours.
        const int entries = static_cast<int>(std::min<std::size_t>(c.cmap_bytes / 3, 256));
        p.palette.entries = entries;
        std::memcpy(p.palette.rgb.data(), c.cmap, std::size_t(entries) * 3);
    } else {
        facts.guesses.push_back("no CMAP: a grey ramp of " + std::to_string(colours) + " as the palette");
        p.palette.entries = colours;
        for (int i = 0; i < colours; ++i) {
            // Spreads the levels from 0 to 255: of 16 colours, index 1 gets 17 and index 15 gets
            // 255.
            const auto level = static_cast<std::uint8_t>(colours == 1 ? 0 : i * 255 / (colours - 1));
            p.palette.rgb[i * 3] = p.palette.rgb[i * 3 + 1] = p.palette.rgb[i * 3 + 2] = level;
        }
    }
    // The second half is made only when the palette stops at 32 or before; a longer CMAP is kept
    // as the file has it.
    if ((c.camg & CAMG_HALF_BRITE) != 0 && planes == 6 && p.palette.entries <= 32) {
        // extra half-brite: indices 32 to 63 show the first 32 colours at half
        for (int i = 0; i < 32; ++i) {
            for (int k = 0; k < 3; ++k) p.palette.rgb[(32 + i) * 3 + k] = p.palette.rgb[i * 3 + k] >> 1;
        }
        p.palette.entries = 64;
        facts.guesses.push_back("extra half-brite: colours 32-63 made as the first 32 at half");
    }
    facts.palette_entries = p.palette.entries;
    // An index past the palette marks nothing, and p.transparent stays -1.
    if (masking == MASK_TRANSPARENT_COLOUR && transparent < p.palette.entries) p.transparent = transparent;

    // Packed rows can be far smaller than the picture, so the claim is held to 512 pixels for each
    // byte of the file. Uncompressed rows are counted exactly below.
    if (compression == 1) check_data_holds(width, height, size, MOST_BYTERUN);
    BodyReader body(c.body, c.body_bytes, compression == 1);
    const std::size_t whole = std::size_t(width) * height;
    // Each plane's row is padded to 16 bits: width 17 gives 33... that is (17 + 15) / 16 * 2 = 4
    // bytes. A PBM row is padded to an even length. A mask plane counts in the row's length so
    // that it is read past, though its bits are not used.
    const std::size_t plane_bytes = std::size_t(width + 15) / 16 * 2;
    const std::size_t row_bytes = chunky ? std::size_t(width + 1) / 2 * 2
                                         : plane_bytes * std::size_t(planes + (masking == MASK_PLANE ? 1 : 0));
    if (compression == 0 && c.body_bytes / row_bytes < std::size_t(height)) {
        throw PictureError("its BODY ends early: " + std::to_string(c.body_bytes / row_bytes) + " of " +
                           std::to_string(height) + " rows");
    }
    std::vector<std::uint8_t> row(row_bytes);
    for (int y = 0; y < height; ++y) {
        if (!body.next(row.data(), row_bytes)) {
            throw PictureError("its BODY ends early, at row " + std::to_string(y) + " of " + std::to_string(height));
        }
        grow_pixels(p.pixels, std::size_t(y + 1) * width, whole);
        // Taken anew for each row, since growing may move the pixels.
        std::uint8_t* out = p.pixels.data() + std::size_t(y) * width;
        if (chunky) {
            std::memcpy(out, row.data(), std::size_t(width));
        } else {
            std::fill_n(out, width, 0);
            for (int plane = 0; plane < planes; ++plane) {
                const std::uint8_t* bits = row.data() + plane_bytes * std::size_t(plane);
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel is a byte's top bit: x = 10 reads bit 5 of byte 1. Plane
                    // 0 gives the index's lowest bit, so 1, 0, 1 in planes 0 to 2 make 5.
                    if ((bits[x >> 3] >> (7 - (x & 7)) & 1) != 0) out[x] = static_cast<std::uint8_t>(out[x] | 1 << plane);
                }
            }
        }
        for (int x = 0; x < width; ++x) {
            // The planes can reach past a short CMAP: 5 planes go up to 31, and with 20 entries
            // index 25 is refused. So a returned picture has a palette entry for every pixel.
            if (out[x] >= p.palette.entries) {
                throw index_past_palette(x, y, out[x], p.palette.entries);
            }
        }
    }
    return p;
}
