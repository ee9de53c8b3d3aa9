// The scaler: channel blends that never carry, and drawing only the window rows of
// the frame rows that changed, checked against drawing the whole frame again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/window/window_scale.h"

TEST(WindowScale, BlendsEachChannelOnItsOwn) {
    struct Row {
        std::uint32_t a, b;
        unsigned weight;
        std::uint32_t blended;
    };
    const Row rows[] = {
        {0x11223344u, 0xAABBCCDDu, 0, 0x11223344u},
        {0xFF00FF00u, 0x00FF00FFu, 128, 0x7F7F7F7Fu},  // no carry into a neighbour
        {0x00000000u, 0xFFFFFFFFu, 64, 0x3F3F3F3Fu},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 200, 0xFFFFFFFFu},  // a colour blended with itself stays
        {0x80808080u, 0x80808080u, 77, 0x80808080u},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(blend_pixels(r.a, r.b, r.weight), r.blended)
            << std::hex << r.a << " to " << r.b << " by " << std::dec << r.weight;
    }
}

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;

std::vector<std::uint32_t> pattern(std::uint32_t seed) {
    std::vector<std::uint32_t> frame(WIDTH * HEIGHT);
    for (int i = 0; i < WIDTH * HEIGHT; ++i) frame[i] = (i % 7 == 0 ? 0xFFFFFFFFu : 0xFF000000u) ^ (seed * (i / WIDTH));
    return frame;
}
}  // namespace

// The window host draws only the bands of rows that changed; what it leaves in the
// window must be what a whole redraw would give, at every scaling and odd sizes.
TEST(WindowScale, DrawingChangedRowsGivesWhatAWholeRedrawGives) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1066, 800}, {960, 720}, {933, 700}, {2880, 2160}, {640, 400}, {321, 201}};
    const int bands[][2] = {{0, 0}, {130, 136}, {184, 191}, {199, 199}, {57, 57}};
    for (const Scaling scaling : {Scaling::sharp, Scaling::nearest, Scaling::integer}) {
        for (const Size& size : sizes) {
            FrameScaler scaler;
            scaler.set_taps(axis_taps(WIDTH, size.width, scaling), axis_taps(HEIGHT, size.height, scaling));
            const int pitch = size.width * 4 + 12;  // a pitch wider than a row, as SDL's may be
            std::vector<unsigned char> window(static_cast<std::size_t>(pitch) * size.height, 0);
            std::vector<unsigned char> whole = window;
            const std::vector<std::uint32_t> before = pattern(1);
            scaler.scale(before.data(), 0, size.height, window.data(), pitch);
            std::vector<std::uint32_t> after = before;
            for (const auto& band : bands) {
                for (int y = band[0]; y <= band[1]; ++y) {
                    for (int x = 0; x < WIDTH; ++x) after[y * WIDTH + x] ^= 0x00FFFFFFu;
                }
            }
            for (const auto& band : bands) {
                int begin = 0;
                int end = 0;
                scaler.rows_showing(band[0], band[1], begin, end);
                ASSERT_LT(begin, end);
                scaler.scale(after.data(), begin, end, window.data() + static_cast<std::size_t>(begin) * pitch, pitch);
            }
            scaler.scale(after.data(), 0, size.height, whole.data(), pitch);
            for (int y = 0; y < size.height; ++y) {
                ASSERT_EQ(std::memcmp(window.data() + static_cast<std::size_t>(y) * pitch,
                                      whole.data() + static_cast<std::size_t>(y) * pitch, size.width * 4),
                          0)
                    << "window row " << y << " at " << size.width << "x" << size.height << ", scaling "
                    << static_cast<int>(scaling);
            }
        }
    }
}
