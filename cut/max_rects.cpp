#include "cut/max_rects.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <thread>

namespace {
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool inside(const Rect& a, const Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// How a box's place is scored: lower is better, the first score before the second.
// The lowest place and the smallest growth of the used box pack mixed sprites
// tightest; the best short-side fit and the least area left win for others.
enum class Rule { bottom_left, bounding, short_side, area };

// The order boxes go in, largest first by some measure.
enum class Order { height, area, longest_side };
constexpr Order ORDERS[] = {Order::height, Order::area, Order::longest_side};

// The orders and rules tried, the likeliest to give the smallest page first, then
// the cheapest: boxes by height lie in rows, which leave few free rectangles.
constexpr std::pair<std::size_t, Rule> TRIES[] = {
    {0, Rule::bottom_left}, {0, Rule::bounding},  {0, Rule::short_side},  {1, Rule::bottom_left},
    {1, Rule::bounding},    {1, Rule::short_side}, {2, Rule::bottom_left}, {2, Rule::bounding},
    {2, Rule::short_side},  {0, Rule::area},      {1, Rule::area},        {2, Rule::area}};

// Of the pages within this much of the smallest area, the squarest is kept.
constexpr double SQUARER_WITHIN = 1.005;

// A try costs about the square of its boxes: many boxes get fewer tries, the
// likeliest ones, at least one.
constexpr std::size_t TRY_BUDGET = 40000;

struct Spot {
    Rect at;
    bool rotated = false;
    std::int64_t first = INT64_MAX, second = INT64_MAX;
};

class Page {
public:
    Page(int w, int h) { free_.push_back({0, 0, w, h}); }

    Spot find(int w, int h, bool rotation, Rule rule) const {
        Spot best;
        for (const Rect& f : free_) {
            consider(best, f, w, h, false, rule);
            if (rotation && w != h) consider(best, f, h, w, true, rule);
        }
        return best;
    }

    void place(const Rect& r) {
        made_.clear();
        for (std::size_t k = 0; k < free_.size();) {
            const Rect f = free_[k];
            if (!overlap(f, r)) {
                ++k;
                continue;
            }
            if (r.x > f.x) made_.push_back({f.x, f.y, r.x - f.x, f.h});
            if (r.x + r.w < f.x + f.w) made_.push_back({r.x + r.w, f.y, f.x + f.w - r.x - r.w, f.h});
            if (r.y > f.y) made_.push_back({f.x, f.y, f.w, r.y - f.y});
            if (r.y + r.h < f.y + f.h) made_.push_back({f.x, r.y + r.h, f.w, f.y + f.h - r.y - r.h});
            free_[k] = free_.back();
            free_.pop_back();
        }
        // the rectangles kept are maximal among themselves: only the new ones can be
        // inside another
        const std::size_t kept = free_.size();
        for (std::size_t m = 0; m < made_.size(); ++m) {
            bool covered = false;
            for (std::size_t k = 0; k < kept && !covered; ++k) covered = inside(made_[m], free_[k]);
            for (std::size_t n = 0; n < made_.size() && !covered; ++n) {
                // of two alike, the first stays
                covered = n != m && inside(made_[m], made_[n]) && (!inside(made_[n], made_[m]) || n < m);
            }
            if (!covered) free_.push_back(made_[m]);
        }
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
    }

    int right = 0, bottom = 0;

private:
    void consider(Spot& best, const Rect& f, int w, int h, bool rotated, Rule rule) const {
        if (w > f.w || h > f.h) return;
        std::int64_t first = 0, second = 0;
        const int left_w = f.w - w, left_h = f.h - h;
        switch (rule) {
            case Rule::short_side:
                first = std::min(left_w, left_h);
                second = std::max(left_w, left_h);
                break;
            case Rule::bottom_left:
                first = f.y + h;
                second = f.x;
                break;
            case Rule::area:
                first = std::int64_t(f.w) * f.h - std::int64_t(w) * h;
                second = std::min(left_w, left_h);
                break;
            case Rule::bounding:
                first = std::int64_t(std::max(right, f.x + w)) * std::max(bottom, f.y + h);
                second = std::int64_t(f.y + h) * 65536 + f.x;
                break;
        }
        if (first < best.first || (first == best.first && second < best.second)) {
            best.at = {f.x, f.y, w, h};
            best.rotated = rotated;
            best.first = first;
            best.second = second;
        }
    }

    std::vector<Rect> free_;
    mutable std::vector<Rect> made_;
};

std::vector<std::size_t> in_order(const std::vector<PackBox>& boxes, const std::vector<std::size_t>& which, Order order) {
    std::vector<std::size_t> out = which;
    const auto key = [&](std::size_t k) -> std::pair<std::int64_t, std::int64_t> {
        const PackBox& b = boxes[k];
        const std::int64_t area = std::int64_t(b.w) * b.h;
        switch (order) {
            case Order::area: return {area, std::max(b.w, b.h)};
            case Order::longest_side: return {std::max(b.w, b.h), area};
            case Order::height: return {b.h, b.w};
        }
        return {0, 0};
    };
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return key(a) > key(b); });
    return out;
}

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// One page of room w by h (padding included); the boxes that do not fit are left in
// `rest`, in order.
struct PageTry {
    std::vector<std::pair<std::size_t, PackPlace>> placed;
    std::vector<std::size_t> rest;
    int right = 0, bottom = 0;
};

struct PageSize {
    int w = 0, h = 0;
};

PageSize page_size(int right, int bottom, const PackLimits& limits);

// With `bound`, a try stops (as a miss) once its page would be larger than it.
PageTry fill_page(const std::vector<PackBox>& boxes, const std::vector<std::size_t>& order, int w, int h,
                  bool rotation, Rule rule, bool stop_at_first_miss, const PackLimits& limits,
                  const std::atomic<std::int64_t>* bound = nullptr) {
    PageTry t;
    Page page(w, h);
    for (std::size_t k : order) {
        const Spot s = page.find(boxes[k].w, boxes[k].h, rotation, rule);
        if (s.first == INT64_MAX) {
            t.rest.push_back(k);
            if (stop_at_first_miss) return t;
            continue;
        }
        page.place(s.at);
        if (bound != nullptr) {
            const PageSize size = page_size(page.right, page.bottom, limits);
            if (std::int64_t(size.w) * size.h > bound->load(std::memory_order_relaxed)) {
                t.rest.push_back(k);
                return t;
            }
        }
        t.placed.push_back({k, PackPlace{0, s.at.x, s.at.y, s.rotated}});
    }
    t.right = page.right;
    t.bottom = page.bottom;
    return t;
}

PageSize page_size(int right, int bottom, const PackLimits& limits) {
    PageSize s{std::max(right - limits.padding, 1), std::max(bottom - limits.padding, 1)};
    if (limits.power_of_two) {
        s.w = power_of_two_at_least(s.w);
        s.h = power_of_two_at_least(s.h);
    }
    return s;
}

// The largest page side allowed: with --power-of-two, the power of two at or below it.
int largest_side(int side, bool power_of_two) {
    if (!power_of_two) return side;
    int p = 1;
    while (p * 2 <= side) p *= 2;
    return p;
}

struct Candidate {
    Rule rule;
    std::size_t order;  // into ORDERS
    int width;          // the room across, padding included
};

// The smallest single page that holds all of `which`, trying every rule, order and
// width; false when none holds them all.
bool best_single_page(const std::vector<PackBox>& boxes, const std::vector<std::size_t>& which,
                      const PackLimits& limits, int room_w, int room_h, PageTry& best, PageSize& best_size) {
    std::int64_t area = 0;
    int narrowest = 1;
    for (std::size_t k : which) {
        area += std::int64_t(boxes[k].w) * boxes[k].h;
        narrowest = std::max(narrowest, limits.rotation ? std::min(boxes[k].w, boxes[k].h) : boxes[k].w);
    }
    std::vector<int> widths;
    if (limits.power_of_two) {
        for (int p = 1; p <= room_w - limits.padding; p *= 2) {
            if (p + limits.padding >= narrowest) widths.push_back(p + limits.padding);
        }
    } else {
        const double side = std::sqrt(static_cast<double>(area));
        for (const double f : {0.9, 1.0, 1.1, 1.25, 1.5}) {
            const int w = std::clamp(static_cast<int>(std::ceil(side * f)), narrowest, room_w);
            if (std::find(widths.begin(), widths.end(), w) == widths.end()) widths.push_back(w);
        }
    }
    // the likeliest first, so that the bound soon stops the others
    std::vector<Candidate> candidates;
    for (const auto& [order, rule] : TRIES) {
        for (const int w : widths) candidates.push_back({rule, order, w});
    }
    candidates.resize(std::clamp<std::size_t>(TRY_BUDGET / which.size(), 1, candidates.size()));
    std::vector<std::vector<std::size_t>> orders;
    for (const Order order : ORDERS) orders.push_back(in_order(boxes, which, order));
    // A try is stopped once its page is past SQUARER_WITHIN of the smallest page
    // found so far; the smallest at the end is no larger, so a stopped try could not
    // have been kept, and the choice is the same whichever thread ran what first.
    std::vector<PageTry> tries(candidates.size());
    std::atomic<std::int64_t> bound{INT64_MAX};
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t c = next++; c < candidates.size(); c = next++) {
            const Candidate& cand = candidates[c];
            tries[c] = fill_page(boxes, orders[cand.order], cand.width, room_h, limits.rotation, cand.rule, true,
                                 limits, &bound);
            if (!tries[c].rest.empty()) continue;
            const PageSize s = page_size(tries[c].right, tries[c].bottom, limits);
            const auto within = static_cast<std::int64_t>(static_cast<double>(std::int64_t(s.w) * s.h) * SQUARER_WITHIN);
            for (std::int64_t was = bound.load(); within < was && !bound.compare_exchange_weak(was, within);) {
            }
        }
    };
    // the tries are alike in cost and independent: a few threads share them
    const std::size_t threads = which.size() >= 64 ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4) : 1;
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
    std::int64_t smallest = INT64_MAX;
    for (const PageTry& t : tries) {
        if (!t.rest.empty()) continue;
        const PageSize s = page_size(t.right, t.bottom, limits);
        smallest = std::min(smallest, std::int64_t(s.w) * s.h);
    }
    bool found = false;
    std::int64_t best_area = 0;
    int best_long = 0;
    for (PageTry& t : tries) {
        if (!t.rest.empty()) continue;
        const PageSize s = page_size(t.right, t.bottom, limits);
        const std::int64_t a = std::int64_t(s.w) * s.h;
        if (static_cast<double>(a) > static_cast<double>(smallest) * SQUARER_WITHIN) continue;
        // the squarest, then the smallest, then the first tried
        const int longest = std::max(s.w, s.h);
        if (!found || longest < best_long || (longest == best_long && a < best_area)) {
            found = true;
            best_area = a;
            best_long = longest;
            best = std::move(t);
            best_size = s;
        }
    }
    return found;
}
}  // namespace

PackPages pack_boxes(const std::vector<PackBox>& boxes, const PackLimits& limits, int& too_large) {
    too_large = -1;
    PackPages out;
    const int room_w = largest_side(limits.max_w, limits.power_of_two) + limits.padding;
    const int room_h = largest_side(limits.max_h, limits.power_of_two) + limits.padding;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const PackBox& b = boxes[k];
        const bool fits = (b.w <= room_w && b.h <= room_h) || (limits.rotation && b.h <= room_w && b.w <= room_h);
        if (!fits) {
            too_large = static_cast<int>(k);
            return out;
        }
    }
    out.places.resize(boxes.size());
    std::vector<std::size_t> rest(boxes.size());
    std::iota(rest.begin(), rest.end(), std::size_t{0});
    while (!rest.empty()) {
        PageTry page;
        PageSize size;
        if (!best_single_page(boxes, rest, limits, room_w, room_h, page, size)) {
            // a full page: as many as the commonest rule puts on the largest page
            page = fill_page(boxes, in_order(boxes, rest, Order::area), room_w, room_h, limits.rotation,
                             Rule::short_side, false, limits);
            size = page_size(page.right, page.bottom, limits);
        }
        const int number = static_cast<int>(out.pages.size());
        for (auto& [k, place] : page.placed) {
            place.page = number;
            out.places[k] = place;
        }
        out.pages.push_back({size.w, size.h});
        std::vector<std::size_t> left = page.rest;
        std::sort(left.begin(), left.end());
        rest = left;
    }
    return out;
}
