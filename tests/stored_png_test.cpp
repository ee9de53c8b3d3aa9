// The browser build's PNG shots, written without zlib, must read back as the same
// image as the desktop build's libpng shots.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dac.h"
#include "platform/png_shot.h"
#include "platform/web/stored_png.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"

TEST(StoredPng, ReadsBackAsTheLibpngShotOfTheSameScreen) {
    // every index and many colours, so that a swapped channel or row shows
    std::vector<std::uint8_t> pixels(64000);
    std::vector<std::uint8_t> dac(768);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>((i * 5) & 63);
    ScratchDir dir;
    dir.write("stored.png", stored_indexed_png(pixels.data(), dac.data()));
    ASSERT_TRUE(write_indexed_png(dir.file("libpng.png"), pixels.data(), dac.data()));

    const std::optional<IndexedPng> ours = read_indexed_png(dir.file("stored.png"));
    const std::optional<IndexedPng> theirs = read_indexed_png(dir.file("libpng.png"));
    ASSERT_TRUE(ours.has_value());
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(ours->width, 320);
    EXPECT_EQ(ours->height, 200);
    EXPECT_EQ(ours->bit_depth, 8);
    EXPECT_TRUE(ours->paletted);
    EXPECT_TRUE(bytes_match(ours->indices, pixels, 320));
    EXPECT_TRUE(bytes_match(ours->rgb, theirs->rgb));
    EXPECT_EQ(ours->rgb[3 * 77 + 1], dac_to_8bit(dac[3 * 77 + 1]));
}
