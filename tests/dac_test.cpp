// The DAC: its ports, its 6-bit steps, and their 8-bit form on today's displays.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/png_shot.h"
#include "platform/services.h"
#include "support/run_binary.h"
#include "support/test_host.h"

namespace {
TEST(Dac, EverySixBitValueBecomesItsEightBitValue) {
    int previous = -1;
    for (int v = 0; v < 64; ++v) {
        const int eight = dac_to_8bit(static_cast<std::uint8_t>(v));
        EXPECT_EQ(eight, (v << 2) | (v >> 4)) << v;
        EXPECT_LE(std::abs(eight - v * 255.0 / 63.0), 1.0) << v;  // an even spread over 0..255
        EXPECT_GT(eight, previous) << v;
        previous = eight;
    }
    EXPECT_EQ(dac_to_8bit(0), 0);
    EXPECT_EQ(dac_to_8bit(63), 255);
}

TEST(Dac, SetPaletteWaitsForTheRetraceAndLoadsAll768Steps) {
    TestHost host;
    set_video_mode(MODE_13H);
    std::uint8_t table[768];
    for (int i = 0; i < 768; ++i) table[i] = static_cast<std::uint8_t>((i * 7) & 0xFF);
    poll_point();  // somewhere between two refreshes
    const std::uint64_t refreshes = static_cast<std::uint64_t>(host.refreshes);
    set_palette(table);
    EXPECT_GT(static_cast<std::uint64_t>(host.refreshes), refreshes);  // it waited for a retrace
    for (int i = 0; i < 768; ++i) ASSERT_EQ(machine_dac()[i], table[i] & 0x3F) << i;
    EXPECT_EQ(host.events.back(), "palette");
}

TEST(Dac, ModeSwitchLoadsTheDefaultColours) {
    TestHost host;
    set_video_mode(MODE_13H);
    const std::uint8_t* dac = machine_dac();
    EXPECT_EQ(dac[0] + dac[1] + dac[2], 0);                      // 0 black
    EXPECT_EQ(dac[15 * 3] & dac[15 * 3 + 1] & dac[15 * 3 + 2], 63);  // 15 white
    EXPECT_EQ(dac[1 * 3 + 2], 42);                               // 1 blue
    EXPECT_EQ(dac[1 * 3], 0);
}

// Reads an indexed PNG back: its size, its indices and its palette.
bool read_indexed_png(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& indices,
                      std::vector<png_color>& colours, int& bit_depth, int& colour_type) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    bit_depth = png_get_bit_depth(png, info);
    colour_type = png_get_color_type(png, info);
    png_colorp plte = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &plte, &count);
    colours.assign(plte, plte + count);
    indices.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) png_read_row(png, indices.data() + y * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return true;
}

TEST(Shot, IsA320By200IndexedPngWithTheDacsColours) {
    ScratchDir dir;
    std::uint8_t pixels[64000];
    std::uint8_t dac[768];
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>(i % 251);
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
    ASSERT_TRUE(write_indexed_png(dir.file("s.png"), pixels, dac));
    int width = 0, height = 0, depth = 0, type = 0;
    std::vector<std::uint8_t> indices;
    std::vector<png_color> colours;
    ASSERT_TRUE(read_indexed_png(dir.file("s.png"), width, height, indices, colours, depth, type));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(0, std::memcmp(indices.data(), pixels, 64000));
    ASSERT_EQ(colours.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(colours[i].red, dac_to_8bit(dac[i * 3]));
        ASSERT_EQ(colours[i].green, dac_to_8bit(dac[i * 3 + 1]));
        ASSERT_EQ(colours[i].blue, dac_to_8bit(dac[i * 3 + 2]));
    }
}
}  // namespace
