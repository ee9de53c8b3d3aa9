#include <gtest/gtest.h>

#include "platform/window/window_layout.h"

TEST(WindowLayout, FirstWindowIsTheLargestWholeScaleThatFitsComfortably) {
    struct Row {
        int desktop_width, desktop_height;
        bool square_pixels;
        int scale;
    };
    const Row rows[] = {
        {1280, 800, false, 3},   // 960x720
        {1280, 800, true, 3},    // 1280x800 would fill it edge to edge
        {1920, 1080, false, 4},  // 1280x960
        {1920, 1080, true, 4},
        {3840, 2160, false, 8},
        {640, 480, false, 1},
        {300, 200, false, 1},  // never less than 1
        {100000, 100000, true, 16},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(default_window_scale(r.desktop_width, r.desktop_height, r.square_pixels), r.scale)
            << r.desktop_width << "x" << r.desktop_height << (r.square_pixels ? " square" : " 4:3");
    }
    EXPECT_EQ(frame_shown_height(960, false), 720);
    EXPECT_EQ(frame_shown_height(960, true), 600);
}

TEST(WindowLayout, FrameIsLetterboxedAndCentred) {
    struct Row {
        int width, height;
        bool square_pixels;
        FrameRect rect;
    };
    const Row rows[] = {
        {960, 720, false, {0, 0, 960, 720}},
        {1280, 800, false, {107, 0, 1066, 800}},  // bars left and right
        {1280, 800, true, {0, 0, 1280, 800}},
        {1000, 2000, false, {0, 625, 1000, 750}},  // bars above and below
        {2560, 1440, true, {128, 0, 2304, 1440}},  // a HiDPI output, in its own pixels
        {0, 0, false, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        const FrameRect got = letterbox(r.width, r.height, r.square_pixels);
        EXPECT_EQ(got.x, r.rect.x) << r.width << "x" << r.height;
        EXPECT_EQ(got.y, r.rect.y) << r.width << "x" << r.height;
        EXPECT_EQ(got.width, r.rect.width) << r.width << "x" << r.height;
        EXPECT_EQ(got.height, r.rect.height) << r.width << "x" << r.height;
    }
}
