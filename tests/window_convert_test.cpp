/*
 * Checks that a 320x200 frame of palette indices turns into the same 32-bit pixels by each of
 * three conversion routes. A palette of 6-bit levels goes through build_pixel_table with a channel
 * layout, and the resulting table drives each route over the same frame. The output is compared
 * with expected_pixel, which works from the palette and not from the table, so a wrong table shows
 * up too. A shorter test pins down the 6-bit to 8-bit step that expected_pixel relies on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dac.h"
#include "platform/window/window_convert.h"

namespace {
using ConvertFn = bool (*)(const std::uint8_t*, const PixelTable&, void*, int);

// This converter has no way to decline, so the wrapper reports true and fits ConvertFn beside
// convert_frame_vector, which can return false.
bool portable(const std::uint8_t* in, const PixelTable& t, void* out, int pitch) {
    convert_frame_portable(in, t, out, pitch);
    return true;
}
bool dispatched(const std::uint8_t* in, const PixelTable& t, void* out, int pitch) {
    convert_frame(in, t, out, pitch);
    return true;
}

struct Path {
    const char* name;
    ConvertFn convert;
};
const Path PATHS[] = {{"portable", portable}, {"vector", convert_frame_vector}, {"dispatched", dispatched}};

struct Layout {
    const char* name;
    PixelLayout layout;
};
const Layout LAYOUTS[] = {
    {"XRGB", {16, 8, 0, 0}},
    {"ARGB", {16, 8, 0, 0xFF000000u}},
    {"ABGR", {0, 8, 16, 0xFF000000u}},
    {"RGBA", {24, 16, 8, 0x000000FFu}},
};

// Every 6-bit level turns up in every channel: entry i is (i, i + 21, i + 42) mod 64;
// or, with `flat_green`, green is 63 throughout (a channel of one value).
std::vector<std::uint8_t> test_dac(bool flat_green) {
    std::vector<std::uint8_t> dac(768);
    for (int i = 0; i < 256; ++i) {
        // Entry 50 is (50, 7, 28), as 71 and 92 wrap at 64. The 256 entries go through the 64
        // levels four times.
        dac[i * 3] = static_cast<std::uint8_t>(i % 64);
        dac[i * 3 + 1] = static_cast<std::uint8_t>(flat_green ? 63 : (i + 21) % 64);
        dac[i * 3 + 2] = static_cast<std::uint8_t>((i + 42) % 64);
    }
    return dac;
}

std::uint32_t expected_pixel(const std::vector<std::uint8_t>& dac, int index, const PixelLayout& l) {
    return static_cast<std::uint32_t>(dac_to_8bit(dac[index * 3])) << l.red_shift |
           static_cast<std::uint32_t>(dac_to_8bit(dac[index * 3 + 1])) << l.green_shift |
           static_cast<std::uint32_t>(dac_to_8bit(dac[index * 3 + 2])) << l.blue_shift | l.opaque;
}
}  // namespace

TEST(WindowConvert, SixBitLevelsBecomeEightBitChannels) {
    const std::uint8_t ends[][2] = {{0, 0x00}, {1, 0x04}, {32, 0x82}, {62, 0xFB}, {63, 0xFF}};
    for (const auto& e : ends) EXPECT_EQ(dac_to_8bit(e[0]), e[1]) << int(e[0]);
    // Only green rises, so entry 32 must come out as 0x82 << 8 = 0x8200; a stray red or blue would
    // show.
    std::vector<std::uint8_t> dac(768, 0);
    for (int v = 0; v < 64; ++v) dac[v * 3 + 1] = static_cast<std::uint8_t>(v);
    PixelTable table;
    build_pixel_table(dac.data(), {16, 8, 0, 0}, table);
    for (int v = 0; v < 64; ++v) EXPECT_EQ(table.colour[v], std::uint32_t{dac_to_8bit(v)} << 8) << v;
}

// Each path gives exactly the per-pixel lookup, for every index in many positions of
// its 64-pixel runs, into rows wider than the frame whose padding it leaves alone.
TEST(WindowConvert, EveryPathMatchesThePlainLookup) {
    std::vector<std::uint8_t> frame(64000);
    // 7 is odd, so 256 neighbouring pixels of a row hold every index once; the row term moves the
    // pattern along from row to row.
    for (int i = 0; i < 64000; ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + i / 320 * 3);
    constexpr int PITCH = 320 * 4 + 64;
    constexpr std::uint32_t PADDING = 0xDEADBEEF;
    for (const bool flat_green : {false, true}) {
        const std::vector<std::uint8_t> dac = test_dac(flat_green);
        for (const Layout& layout : LAYOUTS) {
            PixelTable table;
            build_pixel_table(dac.data(), layout.layout, table);
            for (const Path& path : PATHS) {
                // A new buffer for each path, so pixels left by the path before cannot pass for
                // its output. PITCH is in bytes, hence 1344 / 4 = 336 words a row, the last 16 of
                // them padding.
                std::vector<std::uint32_t> out(PITCH / 4 * 200, PADDING);
                // False means the path cannot run here, which is a skip and not a failure.
                if (!path.convert(frame.data(), table, out.data(), PITCH)) {
                    std::printf("  (no %s path on this processor)\n", path.name);
                    continue;
                }
                // Both loops stop at five wrong pixels, or one bad path could print 67200
                // messages.
                int wrong = 0;
                for (int y = 0; y < 200 && wrong < 5; ++y) {
                    for (int x = 0; x < PITCH / 4 && wrong < 5; ++x) {
                        const std::uint32_t got = out[y * (PITCH / 4) + x];
                        const std::uint32_t want =
                            x < 320 ? expected_pixel(dac, frame[y * 320 + x], layout.layout) : PADDING;
                        if (got != want) {
                            ++wrong;
                            ADD_FAILURE() << path.name << " " << layout.name
                                          << (flat_green ? " flat green" : "") << " at " << x << "," << y
                                          << ": " << std::hex << got << " instead of " << want;
                        }
                    }
                }
            }
        }
    }
}
