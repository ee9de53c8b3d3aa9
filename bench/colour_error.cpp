// The colour error of a remapped picture against the picture it came from, summed
// over every pixel: in Oklab (the distance remap --nearest minimises) and as plain
// RGB distance, for bench/remap_nearest.sh.
//
// usage: colour_error ORIGINAL.png REMAPPED.png
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "cut/colour_map.h"
#include "formats/pictures/png_colours.h"

namespace {
// Decodes two PNGs to RGBA, walks them pixel by pixel in step and prints the two sums on one line.
// Alpha is left out of both sums. The sums are not divided by the pixel count, so they grow with
// the picture and compare only between remaps of the same original. A file that can't be opened
// gives no bytes here instead of an error.
std::vector<std::uint8_t> file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: colour_error ORIGINAL.png REMAPPED.png\n");
        return 2;
    }
    ColourPicture a, b;
    try {
        const auto fa = file_bytes(argv[1]), fb = file_bytes(argv[2]);
        a = read_png_colours(fa.data(), fa.size(), 16384, std::uint64_t{256} << 20);
        b = read_png_colours(fb.data(), fb.size(), 16384, std::uint64_t{256} << 20);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colour_error: %s\n", e.what());
        return 1;
    }
    // One offset indexes both buffers below, so the sizes must match.
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "colour_error: the pictures differ in size\n");
        return 1;
    }
    double oklab = 0, rgb = 0;
    const std::size_t pixels = std::size_t(a.width) * a.height;
    for (std::size_t at = 0; at < pixels; ++at) {
        const std::uint8_t* p = a.rgba.data() + at * 4;
        const std::uint8_t* q = b.rgba.data() + at * 4;
        // Packs the colour as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
        const auto x = oklab_of(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
        const auto y = oklab_of(std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2]);
        oklab += std::sqrt(double(x[0] - y[0]) * (x[0] - y[0]) + double(x[1] - y[1]) * (x[1] - y[1]) +
                           double(x[2] - y[2]) * (x[2] - y[2]));
        // Bytes widen to int before the subtraction, so 10 - 200 is -190 and does not wrap.
        const double dr = p[0] - q[0], dg = p[1] - q[1], db = p[2] - q[2];
        // Differences of 3, 4 and 0 add 5.
        rgb += std::sqrt(dr * dr + dg * dg + db * db);
    }
    std::printf("oklab %.1f rgb %.0f\n", oklab, rgb);
    return 0;
}
