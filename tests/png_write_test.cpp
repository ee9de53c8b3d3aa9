// The one PNG writer: what it writes, libpng and pngcheck read back as the same
// picture, with all 256 palette entries, at every size from one pixel to pictures
// large enough to be deflated in groups of rows on several threads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/png/png_write.h"
#include "support/bytes_match.h"
#include "support/png_check.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

struct PictureCase {
    const char* name;
    int width, height;
    int transparent;
};

// Runs of every index mixed with noise, so that both matches and literals occur.
Bytes pixels_of(int width, int height) {
    Bytes pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels[i] = (i / 7) % 3 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(i / 97);
    }
    return pixels;
}

// Duplicate colours too: each entry must stay in its place.
Bytes palette_of() {
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 41) % 256 & ~(i & 16));
    return rgb;
}

// The IDAT's zlib stream, inflated by zlib itself (which checks its adler32).
std::optional<Bytes> inflated_image_data(const Bytes& png, std::size_t expected) {
    Bytes stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT") {
            stream.insert(stream.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        }
        at += length + 12;
    }
    Bytes out(expected + 1);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK || size != expected) return std::nullopt;
    out.resize(size);
    return out;
}

class IndexedPngs : public ::testing::TestWithParam<PictureCase> {};

TEST_P(IndexedPngs, ReadBackAsTheSamePicture) {
    const PictureCase& c = GetParam();
    const Bytes pixels = pixels_of(c.width, c.height);
    const Bytes rgb = palette_of();
    const Bytes png = indexed_png(c.width, c.height, pixels.data(), rgb.data(), c.transparent);
    EXPECT_EQ(png, indexed_png(c.width, c.height, pixels.data(), rgb.data(), c.transparent)) << "the same bytes again";

    ScratchDir dir;
    dir.write("p.png", png);
    EXPECT_EQ(pngcheck_problems(dir.file("p.png")), "");
    const std::optional<IndexedPng> back = read_indexed_png(dir.file("p.png"));
    ASSERT_TRUE(back.has_value()) << "libpng refused it";
    EXPECT_EQ(back->width, c.width);
    EXPECT_EQ(back->height, c.height);
    EXPECT_EQ(back->bit_depth, 8);
    EXPECT_TRUE(back->paletted);
    EXPECT_TRUE(bytes_match(back->indices, pixels, c.width));
    EXPECT_EQ(back->rgb, rgb) << "all 256 entries in their order";
    if (c.transparent < 0) {
        EXPECT_TRUE(back->alpha.empty()) << "no tRNS";
    } else {
        Bytes alpha(static_cast<std::size_t>(c.transparent) + 1, 255);
        alpha.back() = 0;
        EXPECT_EQ(back->alpha, alpha) << "index " << c.transparent << " alone transparent";
    }

    // the image data as one stream: each row behind a filter byte of none
    Bytes rows;
    for (int y = 0; y < c.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + y * c.width, pixels.begin() + (y + 1) * c.width);
    }
    const std::optional<Bytes> inflated = inflated_image_data(png, rows.size());
    ASSERT_TRUE(inflated.has_value()) << "zlib refused the image data or its checksum";
    EXPECT_TRUE(bytes_match(*inflated, rows));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, IndexedPngs,
    ::testing::Values(PictureCase{"one_pixel", 1, 1, -1}, PictureCase{"tile", 16, 16, 0},
                      PictureCase{"odd_tile", 17, 5, 255}, PictureCase{"large_tile", 64, 64, 3},
                      PictureCase{"screen", 320, 200, -1}, PictureCase{"one_long_row", 70000, 1, -1},
                      // just past one group of rows, and several groups with a short last one
                      PictureCase{"two_groups", 1100, 1000, -1}, PictureCase{"many_groups", 4099, 1100, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RgbaPng, ReadsBackAsTheSameSamples) {
    const int size = 48;
    Bytes rgba(size * size * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 13 + i / 192);
    ScratchDir dir;
    dir.write("icon.png", rgba_png(size, size, rgba.data()));
    EXPECT_EQ(pngcheck_problems(dir.file("icon.png")), "");
    const std::optional<IndexedPng> back = read_indexed_png(dir.file("icon.png"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->colour_type, 6);
    EXPECT_EQ(back->width, size);
    EXPECT_TRUE(bytes_match(back->indices, rgba, size * 4));
}

TEST(PngWriter, RefusesAPictureWithoutPixels) {
    const Bytes rgb = palette_of();
    const std::uint8_t pixel = 0;
    EXPECT_THROW(indexed_png(0, 5, &pixel, rgb.data()), std::invalid_argument);
    EXPECT_THROW(rgba_png(3, 0, &pixel), std::invalid_argument);
}
}  // namespace
