// An 8-bit indexed PNG without a compression library: the browser build has no
// zlib, so the image data goes in stored deflate blocks. The file is larger (about
// 65 KB), and any PNG reader takes it.
#include "platform/web/stored_png.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/dac.h"

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
// The length field of a stored deflate block is 16 bits wide, so a longer stream has to be split.
constexpr std::size_t STORED_BLOCK_MAX = 65535;

// Table-driven CRC-32, low bit first, as PNG uses it. The inversions on entry and exit cancel
// between calls, so an earlier result passed as `crc` continues the sum over further data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Both sums are reduced at each byte, so neither can overflow 32 bits. Empty data gives 1.
std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    put32(out, static_cast<std::uint32_t>(body.size()));
    // The CRC covers the type and the body but not the length, so it starts here, after the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: no compression, only framing and the checksum.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    // Tested at the end so that empty input still gets one block marked last. The screen's 200
    // rows of 321 bytes make 64200, which fits a single block.
    do {
        const std::size_t n = std::min(STORED_BLOCK_MAX, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        // Length, then its complement, low byte first, unlike the big-endian numbers of put32:
        // 64200 is FAC8 in hex and goes out as C8 FA 37 05.
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    // The checksum is over the raw bytes, without the block headers.
    put32(out, adler32(raw));
    return out;
}
}  // namespace

std::vector<std::uint8_t> stored_indexed_png(const std::uint8_t* pixels, const std::uint8_t* dac) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, WIDTH);
    put32(header, HEIGHT);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no filter, no interlace
    chunk(file, "IHDR", header);
    std::vector<std::uint8_t> palette(768);
    // The DAC's red, green, blue order is also the order of PLTE, so the bytes convert one for
    // one.
    for (int i = 0; i < 768; ++i) palette[i] = dac_to_8bit(dac[i]);
    chunk(file, "PLTE", palette);
    std::vector<std::uint8_t> rows;
    rows.reserve(HEIGHT * (WIDTH + 1));
    for (int y = 0; y < HEIGHT; ++y) {
        rows.push_back(0);  // filter type: none
        rows.insert(rows.end(), pixels + y * WIDTH, pixels + (y + 1) * WIDTH);
    }
    chunk(file, "IDAT", zlib_stored(rows));
    chunk(file, "IEND", {});
    return file;
}
