// Drawing onto a canvas of palette indices: the operations the art script names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/art_source.h"

namespace art {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Canvas(int w, int h, std::uint8_t colour) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t get(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void set(int x, int y, std::uint8_t c) {
        if (inside(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
};

// Corners are inclusive throughout.
void fill_rect(Canvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t colour);
// The palette entries first..last as a ramp from the top row to the bottom one, with
// an ordered dither between neighbouring entries.
void vertical_ramp(Canvas& canvas, int x1, int y1, int x2, int y2, int first, int last);
void fill_ellipse(Canvas& canvas, int cx, int cy, int rx, int ry, std::uint8_t colour);
void fill_round_rect(Canvas& canvas, int x1, int y1, int x2, int y2, int radius, std::uint8_t colour);
void draw_line(Canvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t colour);
void fill_triangle(Canvas& canvas, int x1, int y1, int x2, int y2, int x3, int y3, std::uint8_t colour);
// Sprinkles `colour` over about `per_mille` of the rectangle's pixels, the same ones
// every time for the same `seed`; with `over` given, only on pixels of those colours.
void speckle(Canvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t colour, int per_mille, int seed,
             const std::vector<std::uint8_t>& over = {});
// Colour-0 pixels of an image are left alone; `flip` mirrors it left to right.
void stamp(Canvas& canvas, const Image& image, int x, int y, bool flip = false);
// Every colour-0 pixel beside (left, right, above, below) a drawn one takes `colour`.
void outline(Canvas& canvas, std::uint8_t colour);

// The width of `text` in `font` at `scale`, one pixel apart between glyphs.
int text_width(const Font& font, const std::string& text, int scale);
void draw_text(Canvas& canvas, const Font& font, int x, int y, int scale, std::uint8_t colour,
               const std::string& text);

// Big title letters: each glyph smoothed up by `scale` (a power of two, by repeated
// 2x edge-smoothing), `gap` pixels apart, with a dark outline, a drop shadow, a
// ramp fill from `fill_first` to `fill_last` and a lit upper edge.
struct BigTextStyle {
    int scale = 4;
    int gap = 4;
    int fill_first = 0;
    int fill_last = 0;
    std::uint8_t highlight = 0;
    std::uint8_t outline = 0;
    std::uint8_t shadow = 0;
};
int big_text_width(const Font& font, const std::string& text, const BigTextStyle& style);
void draw_big_text(Canvas& canvas, const Font& font, int x, int y, const BigTextStyle& style, const std::string& text);

}  // namespace art
