/*
 * Writes single pixels and packed blocks into 320-wide frames without clipping, so the caller must
 * keep every coordinate inside 320x200.
 */
#include "gfx/toolkit.h"

#include <algorithm>

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour, FrameBuffer destination) {
    destination[y * FRAME_WIDTH + x] = colour;
}

void put_screen_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
    // Goes straight to display memory, without the pacing calls that copy_frame makes.
    screen[y * FRAME_WIDTH + x] = colour;
}

void put_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               FrameBuffer destination, const std::uint8_t* source) {
    // Both corners are inclusive: x1 = 10 and x2 = 19 take 10 source bytes per row.
    const int w = x2 - x1 + 1;
    for (int i = 0; i <= y2 - y1; ++i) {
        std::copy_n(source + i * w, w, destination + (y1 + i) * FRAME_WIDTH + x1);
    }
}

void put_block_masked(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      FrameBuffer destination, const std::uint8_t* source) {
    const int w = x2 - x1 + 1;
    for (int i = 0; i <= y2 - y1; ++i) {
        const std::uint8_t* from = source + i * w;
        std::uint8_t* to = destination + (y1 + i) * FRAME_WIDTH + x1;
        for (int c = 0; c < w; ++c) {
            // A source 0 leaves the frame's pixel showing.
            if (from[c] != 0) to[c] = from[c];
        }
    }
}
