/*
 * Draws a row-major sprite onto a 320-wide frame with colour 0 as transparent: the sprite is first
 * clipped to the frame, then the surviving window, in sprite coordinates, is copied with no
 * further bounds test.
 */
#include <algorithm>

#include "gfx/frame.h"

// Only the part of the image that falls on the frame is read or written.
void put_sprite(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                FrameBuffer destination, const std::uint8_t* source) {
    // A negative x skips that many source columns: x = -5 with width 16 keeps columns 5 to 15,
    // drawn from frame column 0.
    const int first_column = std::max(0, -x);
    const int last_column = std::min(width - 1, 319 - x);
    const int first_row = std::max(0, -y);
    const int last_row = std::min(height - 1, 199 - y);
    // Also catches a width or height below 1; x = 320 gives a last column of -1.
    if (first_column > last_column || first_row > last_row) return;
    put_sprite_window(width, static_cast<std::int16_t>(first_column),
                      static_cast<std::int16_t>(first_row), static_cast<std::int16_t>(last_column),
                      static_cast<std::int16_t>(last_row), destination,
                      static_cast<std::int16_t>(std::max<int>(0, x)),
                      static_cast<std::int16_t>(std::max<int>(0, y)), source);
}

// The window is never empty and its destination lies wholly within the frame.
void put_sprite_window(std::int16_t stride, std::int16_t first_column, std::int16_t first_row,
                       std::int16_t last_column, std::int16_t last_row, FrameBuffer destination,
                       std::int16_t x, std::int16_t y, const std::uint8_t* source) {
    const int columns = last_column - first_column + 1;
    const std::uint8_t* from = source + first_row * stride + first_column;
    std::uint8_t* to = destination + y * FRAME_WIDTH + x;
    for (int r = first_row; r <= last_row; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::uint8_t v = from[c];
            if (v != 0) to[c] = v;
        }
        // Steps by the whole sprite's width, not the window's, to pass over the clipped columns.
        from += stride;
        to += FRAME_WIDTH;
    }
}
