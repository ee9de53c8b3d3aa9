/*
 * Shrinks a box to its content by stretching a min/max rectangle over the pixels that are not
 * background. The single-index form wraps its index in an IndexSet and hands over to the other,
 * which does the scan.
 */
#include "cut/trim_box.h"

#include <algorithm>

Region trimmed_box(const Picture& p, const Region& box, int background) {
    return trimmed_box(p, box, IndexSet::of(background));
}

Region trimmed_box(const Picture& p, const Region& box, const IndexSet& background) {
    // The bounds start inverted, beyond the opposite edges, so the first take sets all four, and
    // x1 < x0 at the end means that nothing was taken.
    int x0 = box.left + box.w, y0 = box.top + box.h, x1 = box.left - 1, y1 = box.top - 1;
    const auto take = [&](int x, int y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    // off the picture every pixel is 0: content unless 0 is the background
    const int in_left = std::clamp(box.left, 0, p.width), in_right = std::clamp(box.left + box.w, 0, p.width);
    const int in_top = std::clamp(box.top, 0, p.height), in_bottom = std::clamp(box.top + box.h, 0, p.height);
    const bool outside_counts = !background.is[0] && (in_left > box.left || in_right < box.left + box.w ||
                                                     in_top > box.top || in_bottom < box.top + box.h);
    for (int y = box.top; y < box.top + box.h; ++y) {
        const bool row_in = y >= in_top && y < in_bottom;
        if (!row_in) {
            if (outside_counts) {
                take(box.left, y);
                take(box.left + box.w - 1, y);
            }
            continue;
        }
        // With box.left at -2, columns -2 and -1 are off the picture; the outermost alone settles
        // x0.
        if (outside_counts && in_left > box.left) take(box.left, y);
        if (outside_counts && in_right < box.left + box.w) take(box.left + box.w - 1, y);
        const std::uint8_t* row = p.pixels.data() + std::size_t(y) * p.width;
        for (int x = in_left; x < in_right; ++x) {
            if (!background.is[row[x]]) take(x, y);
        }
    }
    // A width or height of 0 stays 0 here instead of becoming 1.
    if (x1 < x0) return Region{box.left, box.top, std::min(box.w, 1), std::min(box.h, 1)};
    return Region{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
