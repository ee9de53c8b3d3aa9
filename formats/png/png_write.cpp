#include "formats/png/png_write.h"

#include <cstring>
#include <stdexcept>

#include "formats/png/zlib_stream.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t INDEXED = 3, RGBA = 6;
constexpr std::size_t SMALL_FILE = std::size_t{1} << 20;

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The chunk begun at `start` (its length's place and its type written) ends here:
// its length goes in front and its CRC behind.
void end_chunk(Bytes& out, std::size_t start) {
    const std::size_t length = out.size() - start - 8;
    if (length > 0x7FFFFFFFu) throw std::length_error("a PNG chunk larger than 2 GB");
    for (int i = 0; i < 4; ++i) out[start + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    put32(out, png_crc32(out.data() + start + 4, length + 4));
}

std::size_t begin_chunk(Bytes& out, const char* type) {
    const std::size_t start = out.size();
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), type, type + 4);
    return start;
}

void chunk(Bytes& out, const char* type, const std::uint8_t* body, std::size_t size) {
    const std::size_t start = begin_chunk(out, type);
    out.insert(out.end(), body, body + size);
    end_chunk(out, start);
}

void header(Bytes& out, int width, int height, std::uint8_t colour_type) {
    if (width < 1 || height < 1) throw std::invalid_argument("a PNG needs at least one pixel");
    out.insert(out.end(), SIGNATURE, SIGNATURE + 8);
    Bytes body;
    put32(body, static_cast<std::uint32_t>(width));
    put32(body, static_cast<std::uint32_t>(height));
    body.insert(body.end(), {8, colour_type, 0, 0, 0});  // 8 bits, deflate, no filter, no interlace
    chunk(out, "IHDR", body.data(), body.size());
}

// The pixels as one IDAT, then the IEND.
void image_data(Bytes& out, int height, const std::uint8_t* pixels, std::size_t row_size) {
    const std::size_t start = begin_chunk(out, "IDAT");
    append_zlib_stream(out, pixels, row_size, static_cast<std::size_t>(height));
    end_chunk(out, start);
    chunk(out, "IEND", nullptr, 0);
    // The deflate side asked for room for the worst case. Small files may be held by
    // the thousand until their turn to be written, so they keep only their own bytes;
    // a copy of a large one would only raise the peak.
    if (out.size() <= SMALL_FILE) out.shrink_to_fit();
}
}  // namespace

std::vector<std::uint8_t> indexed_png(int width, int height, const std::uint8_t* pixels, const std::uint8_t* rgb,
                                      int transparent) {
    Bytes out;
    header(out, width, height, INDEXED);
    chunk(out, "PLTE", rgb, 768);
    if (transparent >= 0 && transparent < 256) {
        // entries past the last one written are opaque
        std::uint8_t alpha[256];
        std::memset(alpha, 255, sizeof alpha);
        alpha[transparent] = 0;
        chunk(out, "tRNS", alpha, static_cast<std::size_t>(transparent) + 1);
    }
    image_data(out, height, pixels, static_cast<std::size_t>(width));
    return out;
}

std::vector<std::uint8_t> rgba_png(int width, int height, const std::uint8_t* rgba) {
    Bytes out;
    header(out, width, height, RGBA);
    image_data(out, height, rgba, static_cast<std::size_t>(width) * 4);
    return out;
}
