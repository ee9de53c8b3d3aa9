#include "cut/detect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <queue>

#include "cut/failure.h"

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
// A group of pixels as it grows: its box, inclusive, and its first pixel in reading
// order, by which the groups are put in the order a scan from the top-left finds them.
struct Piece {
    int x0, y0, x1, y1;
    std::uint64_t first;
};

void take_in(Piece& into, const Piece& other) {
    into.x0 = std::min(into.x0, other.x0);
    into.y0 = std::min(into.y0, other.y0);
    into.x1 = std::max(into.x1, other.x1);
    into.y1 = std::max(into.y1, other.y1);
    into.first = std::min(into.first, other.first);
}

struct Run {
    int a, b;   // its first and last column
    int label;  // its piece, among the row's
};

// One pass down the rows: each row's runs of foreground join the runs above them that
// they touch (union-find over the two rows' pieces), and a piece no run of the new row
// reaches is complete. Only two rows of runs are held, whatever the picture's size.
std::vector<Piece> label_pieces(const Picture& p, const IndexSet& background, int connect, std::size_t most_pieces) {
    const int reach = connect == 8 ? 1 : 0;
    std::vector<Piece> done;
    std::vector<Run> above, row;
    std::vector<Piece> live, boxes, next_live;
    std::vector<int> parent, renamed;
    std::vector<char> alive, finished;
    const auto find = [&](int n) {
        while (parent[n] != n) n = parent[n] = parent[parent[n]];
        return n;
    };
    const auto finish = [&](const Piece& piece) {
        if (done.size() == most_pieces) {
            throw Failure("detect", "finds more than " + std::to_string(most_pieces) +
                                        " pieces on the picture (ten for each output --max-outputs allows)");
        }
        done.push_back(piece);
    };
    for (int y = 0; y <= p.height; ++y) {
        row.clear();
        if (y < p.height) {
            const std::uint8_t* pixels = p.pixels.data() + std::size_t(y) * p.width;
            for (int x = 0; x < p.width;) {
                if (background.is[pixels[x]]) {
                    ++x;
                    continue;
                }
                const int a = x;
                while (x < p.width && !background.is[pixels[x]]) ++x;
                row.push_back({a, x - 1, 0});
            }
        }
        const int held = static_cast<int>(live.size());
        const int nodes = held + static_cast<int>(row.size());
        parent.resize(nodes);
        std::iota(parent.begin(), parent.end(), 0);
        boxes.assign(live.begin(), live.end());
        for (const Run& r : row) boxes.push_back({r.a, y, r.b, y, std::uint64_t(y) * p.width + r.a});
        std::size_t k = 0;
        for (std::size_t j = 0; j < row.size(); ++j) {
            while (k < above.size() && above[k].b + reach < row[j].a) ++k;
            for (std::size_t m = k; m < above.size() && above[m].a <= row[j].b + reach; ++m) {
                const int one = find(above[m].label);
                const int two = find(held + static_cast<int>(j));
                if (one == two) continue;
                parent[two] = one;
                take_in(boxes[one], boxes[two]);
            }
        }
        alive.assign(nodes, 0);
        finished.assign(nodes, 0);
        for (std::size_t j = 0; j < row.size(); ++j) alive[find(held + static_cast<int>(j))] = 1;
        for (int l = 0; l < held; ++l) {
            const int root = find(l);
            if (alive[root] != 0 || finished[root] != 0) continue;
            finished[root] = 1;
            finish(boxes[root]);
        }
        renamed.assign(nodes, -1);
        next_live.clear();
        for (std::size_t j = 0; j < row.size(); ++j) {
            const int root = find(held + static_cast<int>(j));
            if (renamed[root] < 0) {
                renamed[root] = static_cast<int>(next_live.size());
                next_live.push_back(boxes[root]);
            }
            row[j].label = renamed[root];
        }
        live.swap(next_live);
        above.swap(row);
    }
    std::sort(done.begin(), done.end(), [](const Piece& a, const Piece& b) { return a.first < b.first; });
    return done;
}

// A box and the first of the boxes joined into it, in the order they were found.
struct Joined {
    FoundBox box;
    std::size_t first;
};

FoundBox joined(const FoundBox& a, const FoundBox& b) {
    FoundBox j;
    j.x = std::min(a.x, b.x);
    j.y = std::min(a.y, b.y);
    j.w = std::max(a.x + a.w, b.x + b.w) - j.x;
    j.h = std::max(a.y + a.h, b.y + b.h) - j.y;
    return j;
}

// Two boxes are closer than `merge` when, each grown right and down by `merge`, they
// overlap. One sweep across the columns holds the grown boxes the sweep is inside,
// sorted by top within classes of height (a power of two each), so a box meets only
// those near it; a box it overlaps is joined into it at once and leaves the sweep.
// A joined box may reach one the sweep has passed: sweeps repeat until none joins.
// The result is the one a pairwise search finds, in the same order.
bool sweep_once(std::vector<Joined>& items, int merge) {
    constexpr int CLASSES = 18;
    struct Held {
        Joined j;
        int cls = 0;
        std::multimap<int, std::size_t>::iterator at;
        bool in = false;
    };
    std::vector<Held> held;
    held.reserve(items.size() * 2);
    std::array<std::multimap<int, std::size_t>, CLASSES> tops;
    using Leaving = std::pair<long long, std::size_t>;  // right edge, grown; index into held
    std::priority_queue<Leaving, std::vector<Leaving>, std::greater<>> leaving;
    std::vector<Joined> out;
    out.reserve(items.size());
    bool any = false;
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].box.x < items[b].box.x; });
    const auto grown_h = [&](const FoundBox& b) { return static_cast<long long>(b.h) + merge; };
    const auto class_of = [](long long h) {
        int c = 0;
        while (c + 1 < CLASSES && (h >> (c + 1)) != 0) ++c;
        return c;
    };
    for (const std::size_t index : order) {
        const long long sweep = items[index].box.x;
        while (!leaving.empty() && leaving.top().first <= sweep) {
            Held& h = held[leaving.top().second];
            leaving.pop();
            if (!h.in) continue;
            h.in = false;
            tops[h.cls].erase(h.at);
            out.push_back(h.j);
        }
        Joined q = items[index];
        for (bool found = true; found;) {
            found = false;
            const long long top = q.box.y;
            const long long bottom = top + grown_h(q.box);
            for (int c = 0; c < CLASSES; ++c) {
                auto& by_top = tops[c];
                // a box of this class is lower than 2^(c+1): one starting higher ends above q
                auto it = by_top.lower_bound(static_cast<int>(std::max<long long>(top - (2LL << c) + 1, -(1LL << 30))));
                while (it != by_top.end() && it->first < bottom) {
                    Held& h = held[it->second];
                    if (h.j.box.y + grown_h(h.j.box) <= top) {
                        ++it;
                        continue;
                    }
                    q.box = joined(q.box, h.j.box);
                    q.first = std::min(q.first, h.j.first);
                    h.in = false;
                    it = by_top.erase(it);
                    found = any = true;
                }
            }
        }
        Held h;
        h.j = q;
        h.cls = class_of(grown_h(q.box));
        h.in = true;
        held.push_back(h);
        held.back().at = tops[h.cls].emplace(q.box.y, held.size() - 1);
        leaving.emplace(static_cast<long long>(q.box.x) + q.box.w + merge, held.size() - 1);
    }
    for (Held& h : held) {
        if (h.in) out.push_back(h.j);
    }
    std::sort(out.begin(), out.end(), [](const Joined& a, const Joined& b) { return a.first < b.first; });
    items.swap(out);
    return any;
}

// Joins until no two boxes are closer than `merge`; a joined box may reach others.
void merge_close(std::vector<FoundBox>& boxes, int merge) {
    if (merge <= 0 || boxes.size() < 2) return;
    std::vector<Joined> items(boxes.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) items[k] = {boxes[k], k};
    while (sweep_once(items, merge)) {
    }
    boxes.clear();
    for (const Joined& j : items) boxes.push_back(j.box);
}
}  // namespace

std::vector<FoundBox> find_sprites(const Picture& p, const DetectRules& rules, std::size_t most_pieces) {
    std::vector<FoundBox> boxes;
    {
        const bool framed = rules.frame_colour >= 0;
        const IndexSet parting = framed ? IndexSet::of(rules.frame_colour) : rules.background;
        const std::vector<Piece> pieces = label_pieces(p, parting, framed ? 4 : rules.connect, most_pieces);
        boxes.reserve(pieces.size());
        for (const Piece& c : pieces) {
            // an area reaching the edge is not closed in by lines
            if (framed && (c.x0 == 0 || c.y0 == 0 || c.x1 == p.width - 1 || c.y1 == p.height - 1)) continue;
            boxes.push_back({c.x0, c.y0, c.x1 - c.x0 + 1, c.y1 - c.y0 + 1, 0, 0});
        }
    }
    merge_close(boxes, rules.merge);
    if (!rules.keep_contained) drop_contained(boxes);
    std::erase_if(boxes, [&](const FoundBox& b) { return b.w < rules.min_w || b.h < rules.min_h; });
    put_in_reading_order(boxes);
    return boxes;
}

std::vector<FoundBox> find_sprites(const Picture& p, int background, int connect, int min_w, int min_h, int merge,
                                   std::size_t most_pieces) {
    DetectRules rules;
    rules.background = IndexSet::of(background);
    rules.connect = connect;
    rules.min_w = min_w;
    rules.min_h = min_h;
    rules.merge = merge;
    rules.keep_contained = true;
    return find_sprites(p, rules, most_pieces);
}

int commonest_besides(const Picture& p, int frame_colour) {
    std::array<std::uint64_t, 256> seen{};
    for (const std::uint8_t c : p.pixels) ++seen[c];
    if (frame_colour >= 0 && frame_colour < 256) seen[static_cast<std::size_t>(frame_colour)] = 0;
    return static_cast<int>(std::max_element(seen.begin(), seen.end()) - seen.begin());
}

// Largest first, each box is held in the buckets of a coarse grid that it covers;
// a box that holds another holds its top-left pixel, so only the boxes held in
// that pixel's bucket need be looked at.
void drop_contained(std::vector<FoundBox>& boxes) {
    if (boxes.size() < 2) return;
    int right = 0, bottom = 0;
    for (const FoundBox& b : boxes) {
        right = std::max(right, b.x + b.w);
        bottom = std::max(bottom, b.y + b.h);
    }
    constexpr int SHIFT = 5;  // buckets of 32x32 pixels
    const int columns = (right >> SHIFT) + 1, rows = (bottom >> SHIFT) + 1;
    std::vector<std::vector<std::size_t>> buckets(std::size_t(columns) * rows);
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    const auto area = [&](std::size_t k) { return std::int64_t(boxes[k].w) * boxes[k].h; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return area(a) > area(b); });
    std::vector<char> dropped(boxes.size(), 0);
    for (const std::size_t k : order) {
        const FoundBox& b = boxes[k];
        for (const std::size_t other : buckets[std::size_t(b.y >> SHIFT) * columns + (b.x >> SHIFT)]) {
            const FoundBox& o = boxes[other];
            if (o.x <= b.x && o.y <= b.y && o.x + o.w >= b.x + b.w && o.y + o.h >= b.y + b.h) {
                dropped[k] = 1;
                break;
            }
        }
        if (dropped[k] != 0) continue;
        for (int by = b.y >> SHIFT; by <= (b.y + b.h - 1) >> SHIFT; ++by) {
            for (int bx = b.x >> SHIFT; bx <= (b.x + b.w - 1) >> SHIFT; ++bx) {
                buckets[std::size_t(by) * columns + bx].push_back(k);
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (dropped[k] == 0) boxes[kept++] = boxes[k];
    }
    boxes.resize(kept);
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
