// Encoding indexed PNGs in memory: 16x16 and 64x64 tiles and a whole 4096x4096
// picture, of a sprite sheet (flat background, shaded blobs) and of a noisy picture
// (smooth shapes under dither), by KELMOSA's writer, by libpng at level 6 (the
// writer it replaced) and by libdeflate at level 1 over the same rows; then zlib's
// own settings over the same rows: level, strategy (0 default, 1 filtered, 2 Huffman
// only, 3 runs only) and window bits, the memory level following the window. Each
// reports its bytes a picture; compare the ratios, not the times.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/png/png_write.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
// Two made-up index pictures are built once, cut into tiles and encoded over and over, and each
// benchmark reports the mean encoded size beside its time. The random numbers start from fixed
// seeds, so each run encodes the same pixels and the sizes can be compared between runs. The
// pictures, tiles and palette are made before the timed loops. This side length also tells `tiles`
// to hand over the whole picture.
constexpr int SIDE = 4096;

// Steps the seed and returns it, wrapping at 32 bits: a seed of 1 becomes 1015568748. Each call
// changes the sequence for those after it, so adding or reordering calls changes the pictures.
std::uint32_t next(std::uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

Bytes sheet() {
    Bytes pixels(std::size_t{SIDE} * SIDE, 0);
    std::uint32_t seed = 1;
    for (int blob = 0; blob < 2000; ++blob) {
        // Sizes run from 8 to 59 and corners from 0 to 4031, so a blob ends at 4031 + 58 = 4089 at
        // most and the pixel writes need no bounds check.
        const int w = 8 + next(seed) % 52, h = 8 + next(seed) % 52;
        const int x0 = next(seed) % (SIDE - 64), y0 = next(seed) % (SIDE - 64);
        const int base = 1 + next(seed) % 239;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
                // `dx` and `dy` are scaled so that the blob's edge lies at distance 1; what is
                // outside keeps what was there before.
                if (dx * dx + dy * dy >= 1) continue;
                // Shade adds 0 to 2 across, 0 to 3 down and a random 0 or 1. With a base of 1 to
                // 239 the value stays within 1 to 245, so it fits a byte and never equals the
                // background's 0.
                pixels[std::size_t(y0 + y) * SIDE + x0 + x] =
                    static_cast<std::uint8_t>(base + x * 3 / w + y * 4 / h + (next(seed) >> 31));
            }
        }
    }
    return pixels;
}

Bytes noisy() {
    Bytes pixels(std::size_t{SIDE} * SIDE);
    std::uint32_t seed = 2;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            // The waves swing at most 110 either side of 128, so `v` stays within 18 to 238. The
            // noise below adds -4 to 3, which still fits a byte.
            const double v = 128 + 60 * std::sin(x / 97.0) * std::cos(y / 131.0) + 50 * std::sin((x + y) / 53.0);
            pixels[std::size_t(y) * SIDE + x] = static_cast<std::uint8_t>(int(v) + int(next(seed) >> 29) - 4);
        }
    }
    return pixels;
}

const Bytes& picture(int content) {
    // The first call builds both pictures, 16 MiB each, whichever is asked for. Later calls only
    // index them; `content` is 0 for the sheet and 1 for the noisy one.
    static const Bytes pictures[2] = {sheet(), noisy()};
    return pictures[content];
}

Bytes palette() {
    Bytes rgb(768);
    // Keeps the low 8 bits: byte 37 is 259, stored as 3.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    return rgb;
}

// Tiles of `side` from across the picture, each copied out as the cutter holds it.
std::vector<Bytes> tiles(int content, int side) {
    if (side == SIDE) return {picture(content)};
    std::vector<Bytes> out;
    const int across = SIDE / side;
    for (int i = 0; i < 1024; ++i) {
        // 37 and 101 are odd and `across` is a power of two, so each steps through all columns or
        // rows before it repeats. For side 16, where `across` is 256, tile 1 is at column 37, row
        // 101, and tile 7 at column 3, row 195.
        const int tx = (i * 37) % across, ty = (i * 101) % across;
        Bytes tile(std::size_t(side) * side);
        for (int y = 0; y < side; ++y) {
            // Copied row by row, because a tile's rows lie SIDE bytes apart in the picture but
            // directly after one another in the tile.
            std::memcpy(&tile[std::size_t(y) * side], &picture(content)[std::size_t(ty * side + y) * SIDE + tx * side],
                        side);
        }
        out.push_back(std::move(tile));
    }
    return out;
}

// libpng calls this with each piece of output; the io pointer is the `Bytes` given to
// `png_set_write_fn`.
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes libpng_level6(int side, const std::uint8_t* pixels, const Bytes& rgb) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, and the empty result then counts as 0 bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Output goes to memory, so the flush callback has nothing to do.
    png_set_write_fn(png, &out, append, [](png_structp) {});
    // With no filter each row is a 0 byte and its plain pixels, the same rows the other benchmarks
    // build by hand.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) png_write_row(png, pixels + std::size_t(y) * side);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

enum Writer { ours, libpng, libdeflate };

void BM_png_encode(benchmark::State& state, int content, Writer writer) {
    const int side = static_cast<int>(state.range(0));
    const std::vector<Bytes> pictures = tiles(content, side);
    const Bytes rgb = palette();
    // Made once and reused, so its set-up is not part of the time. It is allocated for each
    // writer, though only the libdeflate branch uses it.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    Bytes rows, deflated;
    std::size_t i = 0, bytes = 0, count = 0;
    for (auto _ : state) {
        // Goes round the tiles, so the time is a mean over many contents; for the whole picture
        // there is just one.
        const Bytes& p = pictures[i++ % pictures.size()];
        std::size_t size = 0;
        if (writer == ours) {
            size = indexed_png(side, side, p.data(), rgb.data()).size();
        } else if (writer == libpng) {
            size = libpng_level6(side, p.data(), rgb).size();
        } else {
            // the image data alone, the chunks around it cost next to nothing
            rows.resize(std::size_t(side) * (side + 1));
            for (int y = 0; y < side; ++y) {
                // Each PNG row starts with its filter type, 0 for none. A 16x16 tile thus makes 16
                // x 17 = 272 bytes.
                rows[std::size_t(y) * (side + 1)] = 0;
                std::memcpy(&rows[std::size_t(y) * (side + 1) + 1], &p[std::size_t(y) * side], side);
            }
            // Room for the worst case, since libdeflate returns 0 when the output doesn't fit.
            deflated.resize(libdeflate_zlib_compress_bound(compressor, rows.size()));
            size = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), deflated.data(), deflated.size());
        }
        benchmark::DoNotOptimize(size);
        bytes += size;
        ++count;
    }
    libdeflate_free_compressor(compressor);
    // Divided by the number of passes, so the figure doesn't depend on how long the benchmark ran.
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(count);
}
// The image data alone, deflated by zlib with the settings in the arguments.
void BM_zlib_settings(benchmark::State& state, int content) {
    // The arguments come in the order of the names in `zlib_settings`: side, level, strategy,
    // window.
    const int side = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1)), strategy = static_cast<int>(state.range(2));
    const int window_bits = static_cast<int>(state.range(3));
    const std::vector<Bytes> pictures = tiles(content, side);
    Bytes rows, deflated;
    std::size_t i = 0, bytes = 0, count = 0;
    for (auto _ : state) {
        const Bytes& p = pictures[i++ % pictures.size()];
        rows.resize(std::size_t(side) * (side + 1));
        for (int y = 0; y < side; ++y) {
            rows[std::size_t(y) * (side + 1)] = 0;
            std::memcpy(&rows[std::size_t(y) * (side + 1) + 1], &p[std::size_t(y) * side], side);
        }
        // Zeroed, so the null allocator fields make zlib use its own; they must be set before
        // `deflateInit2`.
        z_stream stream{};
        // The memory level is 2, 5 or 8 for windows of 9, 12 or 15 bits.
        deflateInit2(&stream, level, Z_DEFLATED, window_bits, std::max(1, window_bits - 7), strategy);
        // The bound depends on the settings, so it is asked for after the init. With that much
        // room one `Z_FINISH` call completes the stream.
        deflated.resize(deflateBound(&stream, rows.size()));
        stream.next_in = rows.data();
        stream.avail_in = static_cast<uInt>(rows.size());
        stream.next_out = deflated.data();
        stream.avail_out = static_cast<uInt>(deflated.size());
        deflate(&stream, Z_FINISH);
        bytes += stream.total_out;
        ++count;
        deflateEnd(&stream);
    }
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(count);
}

void zlib_settings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side", "level", "strategy", "window"})->Unit(benchmark::kMicrosecond);
    // 2 x 3 x 4 x 3 = 72 combinations for the tiles; the whole picture adds 12, with the 15-bit
    // window only.
    b->ArgsProduct({{16, 64}, {1, 6, 9}, {0, 1, 2, 3}, {9, 12, 15}});
    b->ArgsProduct({{SIDE}, {1, 6, 9}, {0, 1, 2, 3}, {15}});
}
}  // namespace

// The second argument is only a label in the report; the number after it picks the picture.
BENCHMARK_CAPTURE(BM_zlib_settings, sheet, 0)->Apply(zlib_settings);
BENCHMARK_CAPTURE(BM_zlib_settings, noisy, 1)->Apply(zlib_settings);
BENCHMARK_CAPTURE(BM_png_encode, sheet_ours, 0, ours)->Arg(16)->Arg(64)->Arg(SIDE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_png_encode, sheet_libpng6, 0, libpng)->Arg(16)->Arg(64)->Arg(SIDE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_png_encode, sheet_libdeflate1, 0, libdeflate)
    ->Arg(16)->Arg(64)->Arg(SIDE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_png_encode, noisy_ours, 1, ours)->Arg(16)->Arg(64)->Arg(SIDE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_png_encode, noisy_libpng6, 1, libpng)->Arg(16)->Arg(64)->Arg(SIDE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_png_encode, noisy_libdeflate1, 1, libdeflate)
    ->Arg(16)->Arg(64)->Arg(SIDE)->Unit(benchmark::kMicrosecond);
