// Frame drawing: clipping of images and outlines, the toolkit, the palette fade.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "gfx/frame.h"
#include "gfx/toolkit.h"
#include "platform/machine.h"
#include "support/test_host.h"

namespace {
using Frame = std::vector<std::uint8_t>;

// A frame with a guard band of 64 bytes on each side, to catch writes outside it.
struct GuardedFrame {
    // How far a stray write can land on either side of the frame and still be seen.
    static constexpr int GUARD = 64;
    // Everything starts as 0xEE; the constructor then clears the frame alone, so the two bands
    // keep the mark that guards_intact looks for.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(FRAME_BYTES + 2 * GUARD, 0xEE);
    GuardedFrame() { std::memset(frame(), 0, FRAME_BYTES); }
    std::uint8_t* frame() { return bytes.data() + GUARD; }
    // Does no range check: x = 320 would read the first pixel of the next row, so callers pass
    // positions inside the frame.
    std::uint8_t at(int x, int y) { return frame()[y * FRAME_WIDTH + x]; }
    bool guards_intact() const {
        for (int i = 0; i < GUARD; ++i) {
            if (bytes[i] != 0xEE || bytes[GUARD + FRAME_BYTES + i] != 0xEE) return false;
        }
        return true;
    }
    // Counts the pixels that are not 0. On a cleared frame, drawn with non-zero colours, that is
    // the number of pixels drawn.
    int count_set() {
        int n = 0;
        for (int i = 0; i < FRAME_BYTES; ++i) n += frame()[i] != 0;
        return n;
    }
};

// An image whose pixel (c, r) is 1 + (r * width + c) % 250: never 0, so every pixel shows.
std::vector<std::uint8_t> numbered_image(int width, int height) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) image[i] = static_cast<std::uint8_t>(1 + i % 250);
    return image;
}

// A placement and the part of the image that should show. Both ends of the window are inclusive,
// so an empty one has its last column or row at -1. For top_left_cut, a 7 by 7 image at -3,-3
// loses columns and rows 0 to 2 and shows 3 to 6.
struct SpriteCase {
    const char* name;
    int x, y, width, height;
    // the expected visible window of the image, in image coordinates (empty: nothing drawn)
    int first_column, first_row, last_column, last_row;
};

class PutSpriteClipping : public ::testing::TestWithParam<SpriteCase> {};

// Works in two steps: every pixel of the window must be in its place, and the total count must
// equal the window's size. The second step catches pixels drawn inside the frame but outside the
// window, such as a row that wraps round to the other edge.
TEST_P(PutSpriteClipping, DrawsExactlyTheVisibleWindow) {
    const SpriteCase& c = GetParam();
    GuardedFrame frame;
    // Zero and negative sizes still get an image of at least one pixel, so those cases test the
    // size handling and not a missing source.
    const std::vector<std::uint8_t> image = numbered_image(std::max(c.width, 1), std::max(c.height, 1));
    put_sprite(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
               static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.height), frame.frame(),
               image.data());
    EXPECT_TRUE(frame.guards_intact());
    int expected = 0;
    if (c.first_column <= c.last_column && c.first_row <= c.last_row) {
        for (int r = c.first_row; r <= c.last_row; ++r) {
            for (int col = c.first_column; col <= c.last_column; ++col) {
                ++expected;
                // The image row is c.width long even when part of it is cut: in wider_than_frame,
                // image column 50 lands at x 0 and column 369 at x 319.
                ASSERT_EQ(frame.at(c.x + col, c.y + r), image[r * c.width + col])
                    << "image pixel " << col << "," << r;
            }
        }
    }
    EXPECT_EQ(frame.count_set(), expected);
}

// The cases sit on both sides of each limit: x 319 shows one column and x 320 none, while x -7
// with a width of 7 ends just left of the frame. Each name becomes part of a test name, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutSpriteClipping,
    ::testing::Values(
        SpriteCase{"inside", 10, 20, 7, 7, 0, 0, 6, 6},
        SpriteCase{"top_left_cut", -3, -3, 7, 7, 3, 3, 6, 6},
        SpriteCase{"last_column", 319, 0, 7, 7, 0, 0, 0, 6},
        SpriteCase{"past_right", 320, 0, 7, 7, 0, 0, -1, -1},
        SpriteCase{"last_row", 0, 199, 7, 7, 0, 0, 6, 0},
        SpriteCase{"past_bottom", 0, 200, 7, 7, 0, 0, -1, -1},
        SpriteCase{"left_of_frame", -7, 0, 7, 7, 0, 0, -1, -1},
        SpriteCase{"above_frame", 0, -7, 7, 7, 0, 0, -1, -1},
        SpriteCase{"one_wide_at_0", 0, 50, 1, 5, 0, 0, 0, 4},
        SpriteCase{"one_wide_at_319", 319, 50, 1, 5, 0, 0, 0, 4},
        SpriteCase{"one_high_at_199", 30, 199, 5, 1, 0, 0, 4, 0},
        SpriteCase{"wider_than_frame", -50, 0, 400, 2, 50, 0, 369, 1},
        SpriteCase{"zero_width", 10, 10, 0, 5, 0, 0, -1, -1},
        SpriteCase{"zero_height", 10, 10, 5, 0, 0, 0, -1, -1},
        SpriteCase{"negative_size", 10, 10, -4, -4, 0, 0, -1, -1},
        SpriteCase{"bottom_right_corner", 316, 196, 7, 7, 0, 0, 3, 3}),
    [](const ::testing::TestParamInfo<SpriteCase>& info) { return info.param.name; });

TEST(PutSprite, ColourZeroIsTransparentAndEmptySourceIsNotRead) {
    GuardedFrame frame;
    // The background is 9, not 0, so a transparent pixel can be told from one that was drawn as
    // colour 0.
    std::memset(frame.frame(), 9, FRAME_BYTES);
    const std::uint8_t image[4] = {0, 5, 5, 0};
    put_sprite(0, 0, 2, 2, frame.frame(), image);
    EXPECT_EQ(frame.at(0, 0), 9);
    EXPECT_EQ(frame.at(1, 0), 5);
    EXPECT_EQ(frame.at(0, 1), 5);
    EXPECT_EQ(frame.at(1, 1), 9);
    put_sprite(5, 5, 0, 0, frame.frame(), nullptr);  // an empty slot has no pixels at all
    EXPECT_TRUE(frame.guards_intact());
}

// Two corners and the pixels they should set. No pixel may be listed twice, as the test compares
// the length of the list with the number of pixels set.
struct OutlineCase {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::array<int, 2>> expected;  // every pixel that must be set
};

// Builds the list by asking of each frame pixel whether it lies on an edge. That lists a corner
// once although it is on two edges, and cuts the outline to the frame: 10,10 to 20,15 gives two
// rows of 11 and two columns of 4 more, 30 in all.
std::vector<std::array<int, 2>> box_pixels(int x1, int y1, int x2, int y2) {
    std::vector<std::array<int, 2>> out;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const bool on_row = (y == y1 || y == y2) && x >= x1 && x <= x2;
            const bool on_column = (x == x1 || x == x2) && y >= y1 && y <= y2;
            if (on_row || on_column) out.push_back({x, y});
        }
    }
    return out;
}

// The sides of an outline without its top and bottom. This is what is expected when x2 is left of
// x1, where the rows have no length but the columns do, and when both rows fall outside the frame.
std::vector<std::array<int, 2>> vertical_lines(int xa, int xb, int y1, int y2) {
    std::vector<std::array<int, 2>> out;
    for (int y = y1; y <= y2; ++y) {
        out.push_back({xa, y});
        // Skips the second side when both are the same column, to keep the list free of repeats.
        if (xb != xa) out.push_back({xb, y});
    }
    return out;
}

class DrawBoxOutline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(DrawBoxOutline, SetsExactlyTheOutlinePixelsInsideTheFrame) {
    const OutlineCase& c = GetParam();
    GuardedFrame frame;
    // The outline goes to the global work_buffer, so it is pointed at the guarded frame for the
    // call and put back before that frame goes out of scope.
    FrameBuffer saved = work_buffer;
    work_buffer = frame.frame();
    draw_box_outline(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                     static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2), 15);
    work_buffer = saved;
    EXPECT_TRUE(frame.guards_intact());
    for (const auto& p : c.expected) {
        EXPECT_EQ(frame.at(p[0], p[1]), 15) << "pixel " << p[0] << "," << p[1];
    }
    // With each listed pixel already found set, an equal count means that no other pixel was.
    EXPECT_EQ(frame.count_set(), static_cast<int>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawBoxOutline,
    ::testing::Values(
        OutlineCase{"box", 10, 10, 20, 15, box_pixels(10, 10, 20, 15)},
        OutlineCase{"single_pixel", 7, 8, 7, 8, {{7, 8}}},
        OutlineCase{"second_corner_left", 10, 10, 5, 20, vertical_lines(10, 5, 10, 20)},
        OutlineCase{"second_corner_above", 10, 10, 20, 5,
                    [] {
                        // With y2 above y1 it is the columns that have no length, so only the two
                        // rows of 11 pixels remain.
                        std::vector<std::array<int, 2>> out;
                        for (int x = 10; x <= 20; ++x) {
                            out.push_back({x, 10});
                            out.push_back({x, 5});
                        }
                        return out;
                    }()},
        OutlineCase{"left_and_above", 10, 10, 5, 5, {}},
        OutlineCase{"rows_minus1_to_200", 5, -1, 9, 200, vertical_lines(5, 9, 0, 199)},
        OutlineCase{"columns_minus1_to_320", -1, 3, 320, 6,
                    [] {
                        // Both sides lie one pixel outside the frame, which leaves the two rows
                        // cut to 0 to 319.
                        std::vector<std::array<int, 2>> out;
                        for (int x = 0; x < 320; ++x) {
                            out.push_back({x, 3});
                            out.push_back({x, 6});
                        }
                        return out;
                    }()},
        OutlineCase{"wholly_outside", -20, -20, -2, -2, {}},
        OutlineCase{"whole_frame", 0, 0, 319, 199, box_pixels(0, 0, 319, 199)}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

TEST(Toolkit, BlocksFillAndPixels) {
    GuardedFrame frame;
    fill_frame(frame.frame(), 3);
    EXPECT_EQ(frame.count_set(), FRAME_BYTES);
    EXPECT_TRUE(frame.guards_intact());

    const std::uint8_t block[6] = {1, 0, 2, 0, 4, 0};  // 3 columns, 2 rows
    // The corners are inclusive, so 317 to 319 by 198 to 199 takes the six bytes. Ending on the
    // frame's last pixel, a block that ran on would reach the guard band.
    put_block(317, 198, 319, 199, frame.frame(), block);
    EXPECT_EQ(frame.at(317, 198), 1);
    EXPECT_EQ(frame.at(318, 198), 0);  // colour 0 is copied by the plain block
    EXPECT_EQ(frame.at(319, 199), 0);
    EXPECT_EQ(frame.at(318, 199), 4);

    // Filled again so that a pixel the masked block leaves alone reads 3, which differs from every
    // colour in the block.
    fill_frame(frame.frame(), 3);
    put_block_masked(0, 0, 2, 1, frame.frame(), block);
    EXPECT_EQ(frame.at(0, 0), 1);
    EXPECT_EQ(frame.at(1, 0), 3);  // and left alone by the masked one
    EXPECT_EQ(frame.at(2, 1), 3);
    EXPECT_TRUE(frame.guards_intact());

    put_pixel(319, 199, 77, frame.frame());
    EXPECT_EQ(frame.at(319, 199), 77);
}

TEST(FadePalette, ScalesACopyAndLoadsIt) {
    TestHost host;
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
    // Entry 0 would be 0 from the loop and look the same at any strength. With 63, half strength
    // gives 31.5, cut down to 31; entry 5 gives 2.5, cut down to 2.
    palette[0] = 63;
    fade_palette(50);
    EXPECT_EQ(machine_dac()[0], 31);
    EXPECT_EQ(machine_dac()[5], 2);
    EXPECT_EQ(palette[0], 63);  // the palette itself is untouched
    fade_palette(0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(machine_dac()[i], 0);
    // Full strength after the fade to 0 gives the colours back only because each fade scales from
    // palette and not from what the DAC holds.
    fade_palette(100);
    EXPECT_EQ(0, std::memcmp(machine_dac(), palette, 768));
    EXPECT_EQ(events_starting(host.events, "palette").size(), 3u);
}
}  // namespace
