/*
 * Rasterises shapes, sprites and text into a Canvas of palette indices. Pixels are written through
 * Canvas::set, which drops positions off the canvas, so a shape may hang over an edge. Small text
 * paints its glyphs directly as squares, while big text first collects the word in Masks and then
 * paints it in layers. Dither and speckle depend on position and arguments alone, so the same
 * calls on the same canvas give the same picture.
 */
#include "assets/art_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {
namespace {
// 4x4 ordered-dither thresholds, 0..15.
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Unsigned arithmetic wraps, so a position and seed give the same value on every run. The shifts
// bring high bits down into the low ones, which multiplication alone cannot do.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// A mask of booleans the size of its own box.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    Mask(int w, int h) : width(w), height(h), bits(static_cast<std::size_t>(w) * h, 0) {}
    // Outside the box reads as clear, so smooth_2x and the highlight test can look past an edge
    // without checks of their own.
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<std::size_t>(y) * width + x] != 0;
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) bits[static_cast<std::size_t>(y) * width + x] = 1;
    }
};

// One step of the 2x edge-smoothing scaler: each pixel becomes four, and a corner of
// the four takes the neighbours' value where two neighbours agree across it.
Mask smooth_2x(const Mask& in) {
    Mask out(in.width * 2, in.height * 2);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const bool p = in.at(x, y);
            const bool a = in.at(x, y - 1), b = in.at(x + 1, y), c = in.at(x - 1, y), d = in.at(x, y + 1);
            bool e0 = p, e1 = p, e2 = p, e3 = p;
            // A clear pixel with ink to the left and above, but none to the right or below, gets
            // its top-left quarter filled, which softens a staircase. An inked pixel with the
            // opposite neighbours loses that quarter. The two inequalities leave straight edges
            // and lone pixels as plain 2x2 blocks.
            if (c == a && c != d && a != b) e0 = a;
            if (a == b && a != c && b != d) e1 = b;
            if (d == c && d != b && c != a) e2 = c;
            if (b == d && b != a && d != c) e3 = d;
            if (e0) out.set(2 * x, 2 * y);
            if (e1) out.set(2 * x + 1, 2 * y);
            if (e2) out.set(2 * x, 2 * y + 1);
            if (e3) out.set(2 * x + 1, 2 * y + 1);
        }
    }
    return out;
}

Mask glyph_mask(const Image& glyph) {
    Mask m(glyph.width, glyph.height);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.pixels[static_cast<std::size_t>(y) * glyph.width + x] != 0) m.set(x, y);
    return m;
}

// A space is looked up like any other character, so the font needs an entry for it too. The
// reference points into the font, which must outlive its use.
const Image& glyph_of(const Font& font, char c) {
    const auto found = font.glyphs.find(c);
    if (found == font.glyphs.end()) throw SourceError(std::string("the font has no glyph '") + c + "'");
    return found->second;
}

int smoothed_scale_steps(int scale) {
    // Counts the doublings: scale 4 gives 2 and scale 1 gives 0, while 3 stops at 4 and throws.
    int steps = 0;
    while ((1 << steps) < scale) ++steps;
    if ((1 << steps) != scale) throw SourceError("a big text's scale is a power of two");
    return steps;
}
}  // namespace

void fill_rect(Canvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) canvas.set(x, y, colour);
}

void vertical_ramp(Canvas& canvas, int x1, int y1, int x2, int y2, int first, int last) {
    const int steps = std::abs(last - first);
    const int direction = last >= first ? 1 : -1;
    for (int y = y1; y <= y2; ++y) {
        // t runs from 0 on the top row to steps on the bottom one; a single row takes first and
        // avoids dividing by zero.
        const double t = y2 == y1 ? 0.0 : static_cast<double>(y - y1) / (y2 - y1) * steps;
        const int base = std::min(static_cast<int>(t), steps);
        const double fraction = t - base;
        for (int x = x1; x <= x2; ++x) {
            // The fraction decides how many pixels take the next entry. For entries 20 to 24 over
            // rows 0 to 8, row 1 has t = 0.5: 8.0 beats the thresholds 4 and 6 but not 12 and 14,
            // so odd columns get 21 and even ones 20. The test on base keeps the ramp from running
            // past last.
            const bool next = fraction * 16.0 > BAYER[y & 3][x & 3] + 0.5 && base < steps;
            canvas.set(x, y, static_cast<std::uint8_t>(first + direction * (base + (next ? 1 : 0))));
        }
    }
}

void fill_ellipse(Canvas& canvas, int cx, int cy, int rx, int ry, std::uint8_t colour) {
    // The extra half lets radius 0 draw one pixel without dividing by zero, and blunts the tips: a
    // circle of radius 3 ends in three pixels, since 9 + 1 is within 12.25 and 9 + 4 is not.
    const double ax = rx + 0.5, ay = ry + 0.5;
    for (int y = cy - ry; y <= cy + ry; ++y) {
        for (int x = cx - rx; x <= cx + rx; ++x) {
            const double dx = (x - cx) / ax, dy = (y - cy) / ay;
            if (dx * dx + dy * dy <= 1.0) canvas.set(x, y, colour);
        }
    }
}

void fill_round_rect(Canvas& canvas, int x1, int y1, int x2, int y2, int radius, std::uint8_t colour) {
    // This equals radius * radius + radius. Radius 2 gives 6, so a corner offset of (2, 1) stays
    // and (2, 2) is cut; radius 1 cuts nothing.
    const double limit = (radius + 0.5) * (radius + 0.5) - 0.25;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            // Distance is measured to the nearest point of the inner rectangle, so only corners
            // are rounded. std::clamp needs its bounds in order: each side must span at least 2 *
            // radius + 1 pixels.
            const int nx = std::clamp(x, x1 + radius, x2 - radius);
            const int ny = std::clamp(y, y1 + radius, y2 - radius);
            const double dx = x - nx, dy = y - ny;
            if (dx * dx + dy * dy <= limit) canvas.set(x, y, colour);
        }
    }
}

void draw_line(Canvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        canvas.set(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        // Taken once, before either update, so both tests judge the same error and may both step,
        // making a diagonal move. From (0, 0) to (4, 2) the line visits (1, 1), (2, 1) and (3, 2)
        // on its way.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

void fill_triangle(Canvas& canvas, int x1, int y1, int x2, int y2, int x3, int y3, std::uint8_t colour) {
    // Pixel centres inside the three edges, or on them.
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // Twice the signed area. Dividing by it makes the three weights positive inside whichever way
    // round the corners are given; corners in one line give 0 and draw nothing.
    const double area = edge(x1, y1, x2, y2, x3, y3);
    if (area == 0) return;
    for (int y = std::min({y1, y2, y3}); y <= std::max({y1, y2, y3}); ++y) {
        for (int x = std::min({x1, x2, x3}); x <= std::max({x1, x2, x3}); ++x) {
            const double a = edge(x1, y1, x2, y2, x, y) / area, b = edge(x2, y2, x3, y3, x, y) / area,
                         c = edge(x3, y3, x1, y1, x, y) / area;
            if (a >= 0 && b >= 0 && c >= 0) canvas.set(x, y, colour);
        }
    }
}

void speckle(Canvas& canvas, int x1, int y1, int x2, int y2, std::uint8_t colour, int per_mille, int seed,
             const std::vector<std::uint8_t>& over) {
    // Clipped here because Canvas::get, unlike set, does not check its position.
    for (int y = std::max(y1, 0); y <= std::min(y2, canvas.height - 1); ++y) {
        for (int x = std::max(x1, 0); x <= std::min(x2, canvas.width - 1); ++x) {
            const auto roll = hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                   static_cast<std::uint32_t>(seed)) % 1000;
            // Rolls run from 0 to 999, so 0 per mille draws nothing and 1000 passes every pixel.
            if (static_cast<int>(roll) >= per_mille) continue;
            if (!over.empty() && std::find(over.begin(), over.end(), canvas.get(x, y)) == over.end()) continue;
            canvas.set(x, y, colour);
        }
    }
}

void stamp(Canvas& canvas, const Image& image, int x, int y, bool flip) {
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const int from = flip ? image.width - 1 - column : column;
            const std::uint8_t c = image.pixels[static_cast<std::size_t>(row) * image.width + from];
            if (c != 0) canvas.set(x + column, y + row, c);
        }
    }
}

void outline(Canvas& canvas, std::uint8_t colour) {
    // Neighbours are judged on this copy; on the live canvas each new outline pixel would count as
    // drawn and the outline would spread.
    const Canvas before = canvas;
    auto drawn = [&](int x, int y) { return before.inside(x, y) && before.get(x, y) != 0; };
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (before.get(x, y) == 0 && (drawn(x - 1, y) || drawn(x + 1, y) || drawn(x, y - 1) || drawn(x, y + 1)))
                canvas.set(x, y, colour);
}

int text_width(const Font& font, const std::string& text, int scale) {
    int width = 0;
    for (char c : text) width += (glyph_of(font, c).width + 1) * scale;
    // The last glyph has no gap after it: widths 5 and 3 at scale 2 give 20 - 2 = 18.
    return text.empty() ? 0 : width - scale;
}

void draw_text(Canvas& canvas, const Font& font, int x, int y, int scale, std::uint8_t colour,
               const std::string& text) {
    for (char c : text) {
        const Image& glyph = glyph_of(font, c);
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (glyph.pixels[static_cast<std::size_t>(gy) * glyph.width + gx] != 0)
                    fill_rect(canvas, x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                              y + gy * scale + scale - 1, colour);
        x += (glyph.width + 1) * scale;
    }
}

int big_text_width(const Font& font, const std::string& text, const BigTextStyle& style) {
    int width = 0;
    for (char c : text) width += glyph_of(font, c).width * style.scale + style.gap;
    // The sum must match the pen's advance in draw_big_text, which sizes its mask from it.
    return text.empty() ? 0 : width - style.gap;
}

void draw_big_text(Canvas& canvas, const Font& font, int x, int y, const BigTextStyle& style,
                   const std::string& text) {
    const int steps = smoothed_scale_steps(style.scale);
    const int margin = 8;
    // The whole word's letters as one mask, with room around for outline and shadow.
    Mask word(big_text_width(font, text, style) + 2 * margin, font.height * style.scale + 2 * margin);
    int pen = margin;
    for (char c : text) {
        Mask m = glyph_mask(glyph_of(font, c));
        for (int s = 0; s < steps; ++s) m = smooth_2x(m);
        for (int gy = 0; gy < m.height; ++gy)
            for (int gx = 0; gx < m.width; ++gx)
                if (m.at(gx, gy)) word.set(pen + gx, margin + gy);
        pen += m.width + style.gap;
    }
    // A rounded pen of radius 2 around the letters.
    Mask rim(word.width, word.height);
    // Only the four corners of the 5x5 square are left out. The rim includes the letters
    // themselves, so the later passes must cover it.
    for (int wy = 0; wy < word.height; ++wy)
        for (int wx = 0; wx < word.width; ++wx)
            if (word.at(wx, wy))
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (std::abs(dx) + std::abs(dy) < 4) rim.set(wx + dx, wy + dy);
    // Removes the margin again: x, y is the corner of the letters, and the outline reaches two
    // pixels beyond it.
    const int ox = x - margin, oy = y - margin;
    const int shadow_offset = std::max(2, style.scale - 1);
    // Shadow, outline and letters are painted in this order, each over the one before.
    for (int wy = 0; wy < word.height; ++wy)
        for (int wx = 0; wx < word.width; ++wx)
            if (rim.at(wx, wy)) canvas.set(ox + wx + shadow_offset, oy + wy + shadow_offset, style.shadow);
    for (int wy = 0; wy < word.height; ++wy)
        for (int wx = 0; wx < word.width; ++wx)
            if (rim.at(wx, wy)) canvas.set(ox + wx, oy + wy, style.outline);
    Canvas fill(word.width, word.height, 0);
    // The ramp spans the letter rows alone, so the margins use up none of its colours.
    vertical_ramp(fill, 0, margin, word.width - 1, margin + font.height * style.scale - 1, style.fill_first,
                  style.fill_last);
    for (int wy = 0; wy < word.height; ++wy) {
        for (int wx = 0; wx < word.width; ++wx) {
            if (!word.at(wx, wy)) continue;
            // Lit from above: the top edge of every stroke catches the light.
            const bool lit = !word.at(wx, wy - 1) || (!word.at(wx, wy - 2) && !word.at(wx - 1, wy));
            // The second test also lights the pixel below the top edge where nothing lies to its
            // left, so the highlight turns down at a stroke's left end.
            canvas.set(ox + wx, oy + wy, lit ? style.highlight : fill.get(wx, wy));
        }
    }
}

}  // namespace art
