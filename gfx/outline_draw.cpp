#include "gfx/frame.h"
#include "platform/services.h"

namespace {
inline void plot_clipped(int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT) {
        work_buffer[y * FRAME_WIDTH + x] = colour;
    }
}
}  // namespace

// Edges run from the first corner towards the second, so a second corner left of
// the first draws no horizontal edge, and one above it no vertical edge.
void draw_box_outline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      std::uint8_t colour) {
    for (int c = x1; c <= x2; ++c) {
        plot_clipped(c, y1, colour);
        plot_clipped(c, y2, colour);
    }
    for (int r = y1; r <= y2; ++r) {
        plot_clipped(x1, r, colour);
        plot_clipped(x2, r, colour);
    }
}
