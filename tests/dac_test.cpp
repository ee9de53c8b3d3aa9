// The DAC: its ports, its 6-bit steps, and their 8-bit form on today's displays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/host_support/png_shot.h"
#include "platform/services.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {
TEST(Dac, EverySixBitValueBecomesItsEightBitValue) {
    // Starts below 0 so that step 0 passes the strict comparison too; strict, because two steps
    // must not share one 8-bit value.
    int previous = -1;
    for (int v = 0; v < 64; ++v) {
        const int eight = dac_to_8bit(static_cast<std::uint8_t>(v));
        // A tolerance of 1 admits rounding either way: step 32 spreads to 129.52, so both 129 and
        // 130 pass.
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
    // The values run past 63 on purpose: entry 10 is 70, and the DAC must hold 70 & 0x3F = 6.
    for (int i = 0; i < 768; ++i) table[i] = static_cast<std::uint8_t>((i * 7) & 0xFF);
    poll_point();  // somewhere between two refreshes
    // Refreshes gone by, plus one, is the first refresh after now. It is worked out before
    // set_palette, which is expected to move the clock on.
    const MachineTime next_refresh = refresh_time(machine_now() * REFRESH_HZ / SECOND + 1);
    set_palette(table);
    EXPECT_GE(machine_now(), next_refresh);  // it waited for a retrace
    for (int i = 0; i < 768; ++i) ASSERT_EQ(machine_dac()[i], table[i] & 0x3F) << i;
    EXPECT_EQ(host.events.back(), "palette");
}

TEST(Dac, ModeSwitchLoadsTheDefaultColours) {
    TestHost host;
    set_video_mode(MODE_13H);
    const std::uint8_t* dac = machine_dac();
    EXPECT_EQ(dac[0] + dac[1] + dac[2], 0);                      // 0 black
    // The AND is 63 only if red, green and blue each have all six bits set.
    EXPECT_EQ(dac[15 * 3] & dac[15 * 3 + 1] & dac[15 * 3 + 2], 63);  // 15 white
    EXPECT_EQ(dac[1 * 3 + 2], 42);                               // 1 blue
    EXPECT_EQ(dac[1 * 3], 0);
}

TEST(Shot, IsA320By200IndexedPngWithTheDacsColours) {
    ScratchDir dir;
    std::uint8_t pixels[64000];
    std::uint8_t dac[768];
    // 251 does not divide 320, so a row starts 69 values on from the row above and a shifted row
    // shows.
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>(i % 251);
    // Stays within the 0 to 63 that a DAC step can hold.
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
    ASSERT_TRUE(write_indexed_png(dir.file("s.png"), pixels, dac));
    const std::optional<IndexedPng> png = read_indexed_png(dir.file("s.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 200);
    EXPECT_EQ(png->bit_depth, 8);
    EXPECT_TRUE(png->paletted);
    EXPECT_TRUE(bytes_match(png->indices, {pixels, 64000}, 320));
    std::vector<std::uint8_t> colours(768);
    for (int i = 0; i < 768; ++i) colours[i] = dac_to_8bit(dac[i]);
    EXPECT_TRUE(bytes_match(png->rgb, colours));
}
}  // namespace
