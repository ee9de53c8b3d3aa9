/*
 * Builds a palette PNG in memory: signature, header, grey palette, optional filler chunk, one IDAT
 * and the end marker. streamed_png asks row_of for one row at a time and feeds it straight to
 * zlib, so the uncompressed picture is never held whole. The compressed bytes do gather in memory,
 * because a chunk's length is written before its data.
 */
#include "support/png_stream.h"

#include <zlib.h>

#include <string>

namespace {
using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores integers: 768 becomes 00 00 03 00.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}
}  // namespace

Bytes streamed_png(const StreamedPng& png) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(png.width));
    put32(header, static_cast<std::uint32_t>(png.height));
    header.insert(header.end(), {static_cast<std::uint8_t>(png.bits), 3, 0, 0, 0});
    chunk(out, "IHDR", header);
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i / 3);
    chunk(out, "PLTE", palette);
    if (png.padding > 0) chunk(out, "ruBb", Bytes(png.padding, 0));

    z_stream z{};
    deflateInit(&z, 9);
    // The row has one byte more than its samples, for the filter type: 10 pixels at 1 bit take 2
    // bytes, so the row is 3.
    Bytes data, row((std::size_t(png.width) * png.bits + 7) / 8 + 1), buffer(1 << 16);
    const int rows = png.rows_held < 0 ? png.height : png.rows_held;
    const auto pump = [&](int flush) {
        // A full output buffer may mean that zlib holds more, so deflate runs again until it
        // leaves room.
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            data.insert(data.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    Bytes samples;
    for (int y = 0; y < rows; ++y) {
        samples.assign(row.size() - 1, 0);
        png.row_of(y, samples);
        row[0] = 0;  // no filter
        std::copy(samples.begin(), samples.end(), row.begin() + 1);
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        pump(Z_NO_FLUSH);
    }
    z.avail_in = 0;
    pump(Z_FINISH);
    deflateEnd(&z);
    chunk(out, "IDAT", data);
    chunk(out, "IEND", {});
    return out;
}
