// The window's size and the frame's place and scaling in it, for every scaling mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

TEST(WindowLayout, IntegerScalingPlacesWholeMultiplesNearestTheFramesShape) {
    struct Row {
        int width, height;
        bool square_pixels;
        FrameRect rect;
    };
    const Row rows[] = {
        {960, 720, false, {160, 160, 640, 400}},    // 3 across would need 4 down: 800 rows
        {1280, 800, false, {160, 0, 960, 800}},     // 3 across, 4 down
        {1920, 1080, false, {320, 40, 1280, 1000}}, // 4 across, 5 down
        {1920, 1080, true, {160, 40, 1600, 1000}},
        {3840, 2160, false, {640, 80, 2560, 2000}},
        {320, 240, false, {0, 20, 320, 200}},
        {1000, 500, false, {180, 50, 640, 400}},     // the height decides
        {200, 100, false, letterbox(200, 100, false)},  // not even once: the letterbox
    };
    for (const Row& r : rows) {
        const FrameRect got = place_frame(r.width, r.height, r.square_pixels, Scaling::integer);
        const std::string at = std::to_string(r.width) + "x" + std::to_string(r.height);
        EXPECT_EQ(got.x, r.rect.x) << at;
        EXPECT_EQ(got.y, r.rect.y) << at;
        EXPECT_EQ(got.width, r.rect.width) << at;
        EXPECT_EQ(got.height, r.rect.height) << at;
    }
    const FrameRect sharp = place_frame(1280, 800, false, Scaling::sharp);
    EXPECT_EQ(sharp.width, 1066);
    EXPECT_EQ(sharp.x, 107);
}

namespace {
// How much of the window each frame pixel covers, in window pixels.
std::vector<double> coverage(const std::vector<Tap>& taps, int source) {
    std::vector<double> cover(source, 0.0);
    for (const Tap& t : taps) {
        cover[t.first] += (256 - t.weight) / 256.0;
        if (t.weight != 0) cover[t.first + 1] += t.weight / 256.0;
    }
    return cover;
}
}  // namespace

// Sharp scaling gives every frame pixel nearly the same share of the window (a linear
// blend is off by a fraction only at a pixel's two edges), so a dithered sky shows no
// bands; nearest gives whole window pixels only, some one more than others.
TEST(WindowLayout, SharpTapsGiveEveryFramePixelAnEvenShare) {
    const int sizes[][2] = {{200, 720}, {200, 768}, {320, 1066}, {320, 933}, {200, 1080}, {320, 2880},
                            {200, 2160}, {320, 500}, {200, 240}};
    for (const auto& [source, shown] : sizes) {
        const std::string at = std::to_string(source) + " to " + std::to_string(shown);
        const std::vector<Tap> sharp = axis_taps(source, shown, Scaling::sharp);
        const std::vector<Tap> nearest = axis_taps(source, shown, Scaling::nearest);
        ASSERT_EQ(sharp.size(), static_cast<std::size_t>(shown)) << at;
        const double share = static_cast<double>(shown) / source;
        const std::vector<double> even = coverage(sharp, source);
        const std::vector<double> uneven = coverage(nearest, source);
        double worst_sharp = 0;
        double worst_nearest = 0;
        for (int s = 1; s + 1 < source; ++s) {  // the edge pixels also take the clamped half pixel
            worst_sharp = std::max(worst_sharp, std::abs(even[s] - share));
            worst_nearest = std::max(worst_nearest, std::abs(uneven[s] - share));
        }
        EXPECT_LT(worst_sharp, 0.15) << at;
        if (shown % source != 0) {
            EXPECT_GT(worst_nearest, 0.3) << at;
        }
        for (std::size_t i = 0; i < sharp.size(); ++i) {
            EXPECT_LT(sharp[i].first + (sharp[i].weight != 0 ? 1 : 0), source) << at << " pixel " << i;
            if (i > 0) {
                EXPECT_GE(sharp[i].first, sharp[i - 1].first) << at << " pixel " << i;
            }
        }
    }
}

TEST(WindowLayout, AtWholeMultiplesEveryScalingRepeatsPixelsExactly) {
    for (const Scaling scaling : {Scaling::sharp, Scaling::nearest, Scaling::integer}) {
        for (const int times : {1, 2, 3, 5}) {
            const std::vector<Tap> taps = axis_taps(320, 320 * times, scaling);
            for (int i = 0; i < 320 * times; ++i) {
                ASSERT_EQ(taps[i].first, i / times) << times << "x, pixel " << i;
                ASSERT_EQ(taps[i].weight, 0) << times << "x, pixel " << i;
            }
        }
    }
}
