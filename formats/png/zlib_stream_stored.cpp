// The browser build's deflate, which has no zlib: the image data goes in stored
// blocks, with only the framing and the checksums. The file is about as large as
// its pixels, and any PNG reader takes it.
#include <algorithm>
#include <array>

#include "formats/png/zlib_stream.h"

namespace {
// The most that a stored block's 16-bit length can hold.
constexpr std::size_t STORED_BLOCK_MAX = 65535;

// Both sums are reduced at each byte, so they stay within 16 bits for packing. One byte of 5 gives
// a = 6, b = 6, so 0x00060006; no data gives 1.
std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}
}  // namespace

std::uint32_t png_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    // Built once, on the first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverted on the way in and out, so a returned value can be passed back as `crc` to continue;
    // a size of 0 returns it unchanged.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* pixels, std::size_t row_size,
                        std::size_t rows) {
    std::vector<std::uint8_t> data;
    filtered_rows(pixels, row_size, 0, rows, data);
    out.insert(out.end(), {0x78, 0x01});
    std::size_t at = 0;
    // Runs at least once, so that even empty data gets a final block.
    do {
        const std::size_t n = std::min(STORED_BLOCK_MAX, data.size() - at);
        const bool last = at + n == data.size();
        // The last-block flag, then the length and its complement, low byte first. 70000 bytes
        // make blocks of 65535 and 4465, the second flagged.
        out.insert(out.end(), {static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(n),
                               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                               static_cast<std::uint8_t>(~n >> 8)});
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    // Taken over the data before framing, filter bytes included, and written high byte first,
    // unlike the block lengths.
    const std::uint32_t check = adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(check >> shift));
}
