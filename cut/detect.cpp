/*
 * Finds sprites by flood fill: each unvisited non-background pixel is grown into its whole group,
 * and the group's bounding box is kept. Close boxes are then joined, small ones dropped, and the
 * rest numbered by line and place. The caller chooses the background index, and border_background
 * is one way to get it; -1 would match no pixel, as pixels are 0 to 255.
 */
#include "cut/detect.h"

#include <algorithm>
#include <array>
#include <cstdint>

int border_background(const Picture& p) {
    std::array<std::uint64_t, 256> seen{};
    for (int x = 0; x < p.width; ++x) {
        ++seen[p.pixels[x]];
        if (p.height > 1) ++seen[p.pixels[std::size_t(p.height - 1) * p.width + x]];
    }
    // The corners were counted with the top and bottom rows, so the sides leave them out: a 4x3
    // picture counts 4 + 4 + 2 = 10 pixels.
    for (int y = 1; y + 1 < p.height; ++y) {
        ++seen[p.pixels[std::size_t(y) * p.width]];
        if (p.width > 1) ++seen[p.pixels[std::size_t(y) * p.width + p.width - 1]];
    }
    return static_cast<int>(std::max_element(seen.begin(), seen.end()) - seen.begin());
}

namespace {
// The background pixels between two boxes across and down, 0 when they overlap.
int gap(const FoundBox& a, const FoundBox& b) {
    const int across = std::max({0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const int down = std::max({0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    // The larger distance counts: 2 across and 5 down is a gap of 5. Boxes that only touch also
    // give 0, so a merge of 1 joins them.
    return std::max(across, down);
}

FoundBox joined(const FoundBox& a, const FoundBox& b) {
    FoundBox j;
    j.x = std::min(a.x, b.x);
    j.y = std::min(a.y, b.y);
    j.w = std::max(a.x + a.w, b.x + b.w) - j.x;
    j.h = std::max(a.y + a.h, b.y + b.h) - j.y;
    return j;
}

// Joins until no two boxes are closer than `merge`; a joined box may reach others.
void merge_close(std::vector<FoundBox>& boxes, int merge) {
    for (bool again = merge > 0; again;) {
        again = false;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size();) {
                if (gap(boxes[a], boxes[b]) < merge) {
                    boxes[a] = joined(boxes[a], boxes[b]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(b));
                    // b stays where it is, since erase has moved the next box into its place. The
                    // grown box may now reach one already passed over, so another round is needed.
                    again = true;
                } else {
                    ++b;
                }
            }
        }
    }
}
}  // namespace

std::vector<FoundBox> find_sprites(const Picture& p, int background, int connect, int min_w, int min_h,
                                   int merge) {
    std::vector<FoundBox> boxes;
    std::vector<std::uint8_t> seen(p.pixels.size(), 0);
    std::vector<std::uint32_t> stack;
    const int w = p.width;
    const int h = p.height;
    for (std::size_t start = 0; start < p.pixels.size(); ++start) {
        if (seen[start] != 0 || p.pixels[start] == background) continue;
        seen[start] = 1;
        stack.push_back(static_cast<std::uint32_t>(start));
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        while (!stack.empty()) {
            const std::uint32_t at = stack.back();
            stack.pop_back();
            const int x = static_cast<int>(at % w);
            const int y = static_cast<int>(at / w);
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (connect == 4 && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::size_t next = std::size_t(ny) * w + nx;
                    if (seen[next] != 0 || p.pixels[next] == background) continue;
                    // Marked when pushed, not when popped, so a pixel with several neighbours in
                    // the group goes on the stack only once.
                    seen[next] = 1;
                    stack.push_back(static_cast<std::uint32_t>(next));
                }
            }
        }
        // Both ends are inclusive: columns 3 to 5 give a width of 5 - 3 + 1 = 3.
        boxes.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1, 0, 0});
    }
    merge_close(boxes, merge);
    // Comes after the joining, so that small pieces can first become part of a box that is large
    // enough.
    std::erase_if(boxes, [&](const FoundBox& b) { return b.w < min_w || b.h < min_h; });
    put_in_reading_order(boxes);
    return boxes;
}

void put_in_reading_order(std::vector<FoundBox>& boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const FoundBox& a, const FoundBox& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    std::size_t first = 0;
    for (int line = 0; first < boxes.size(); ++line) {
        // a line grows while the next box's rows overlap the rows it covers so far
        int bottom = boxes[first].y + boxes[first].h;
        std::size_t end = first + 1;
        // Boxes at y 0, 8 and 15 with heights 10, 10 and 4 share a line: the second moves bottom
        // from 10 to 18, and the third starts above that. A box starting exactly at bottom opens a
        // new line.
        while (end < boxes.size() && boxes[end].y < bottom) {
            bottom = std::max(bottom, boxes[end].y + boxes[end].h);
            ++end;
        }
        std::sort(boxes.begin() + static_cast<std::ptrdiff_t>(first), boxes.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const FoundBox& a, const FoundBox& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        for (std::size_t k = first; k < end; ++k) {
            boxes[k].row = line;
            boxes[k].col = static_cast<int>(k - first);
        }
        first = end;
    }
}
