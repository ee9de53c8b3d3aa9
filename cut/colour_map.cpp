/*
 * Sorts the allowed palette entries into two lists when a map is built, one by Oklab lightness and
 * one by packed colour, then answers lookups from them. A nearest lookup consults the optional
 * table of earlier answers first, then searches, trying an exact match before it measures
 * distances. The lightness order lets that search stop early in both directions. The lists do not
 * change after construction, so concurrent lookups write only to the table's atomic slots; the
 * table itself must be set up before threads begin to share the map.
 */
#include "cut/colour_map.h"

#include <algorithm>
#include <cmath>

namespace {
// sRGB's 8-bit levels as linear light.
const std::array<float, 256>& linear_levels() {
    // Filled on the first call and shared after it. Level 10 (0.0392) still takes the straight
    // branch, level 11 (0.0431) the power curve.
    static const std::array<float, 256> levels = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return levels;
}

constexpr std::size_t COLOURS = std::size_t{1} << 24;
}  // namespace

std::array<float, 3> oklab_of(std::uint32_t rgb) {
    const auto& lin = linear_levels();
    const float r = lin[(rgb >> 16) & 0xFF], g = lin[(rgb >> 8) & 0xFF], b = lin[rgb & 0xFF];
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

ColourMap::ColourMap(const Palette& palette, const std::array<bool, 256>& allowed, IndexRange prefer) {
    for (int i = 0; i < palette.entries; ++i) {
        if (!allowed[i]) continue;
        const std::uint8_t* c = palette.rgb.data() + i * 3;
        const std::uint32_t rgb = std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
        const auto [l, a, b] = oklab_of(rgb);
        by_lightness_.push_back({l, a, b, i});
        exact_.emplace_back(rgb, i);
    }
    std::sort(by_lightness_.begin(), by_lightness_.end(),
              [](const Entry& x, const Entry& y) { return x.l < y.l || (x.l == y.l && x.index < y.index); });
    // per colour: the lowest index in `prefer` first, then the lowest
    std::stable_sort(exact_.begin(), exact_.end(), [&](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        if (prefer.holds(x.second) != prefer.holds(y.second)) return prefer.holds(x.second);
        return x.second < y.second;
    });
    // unique keeps the first pair of each colour, which the sort has made the wanted one: with 3
    // and 20 holding a colour and 16-31 preferred, 20 stays.
    exact_.erase(std::unique(exact_.begin(), exact_.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                 exact_.end());
}

int ColourMap::exact(std::uint32_t rgb) const {
    // No entry has index -1, so the bound lands on the colour's own pair when there is one.
    const auto at = std::lower_bound(exact_.begin(), exact_.end(), std::pair<std::uint32_t, int>(rgb, -1));
    return at != exact_.end() && at->first == rgb ? at->second : -1;
}

int ColourMap::nearest(std::uint32_t rgb) const {
    if (by_lightness_.empty()) return -1;
    rgb &= 0xFFFFFF;
    if (found_ == nullptr) return search(rgb);
    // Relaxed order is enough: each slot stands alone, and two threads that both read 0 work out
    // and store the same value.
    const std::uint16_t known = found_[rgb].load(std::memory_order_relaxed);
    if (known != 0) return known - 1;
    const int index = search(rgb);
    found_[rgb].store(static_cast<std::uint16_t>(index + 1), std::memory_order_relaxed);
    return index;
}

void ColourMap::remember_nearest() {
    if (found_ == nullptr) found_ = std::make_unique<std::atomic<std::uint16_t>[]>(COLOURS);
}

int ColourMap::search(std::uint32_t rgb) const {
    const int exact_index = exact(rgb);
    if (exact_index >= 0) return exact_index;
    // plain names, not a structured binding: the lambda below captures them, which
    // clang 14 (the fuzz and browser builds) refuses for bindings
    const std::array<float, 3> lab = oklab_of(rgb);
    const float l = lab[0], a = lab[1], b = lab[2];
    // out from the entry nearest in lightness, each way until lightness alone is farther
    const auto start = std::lower_bound(by_lightness_.begin(), by_lightness_.end(), l,
                                        [](const Entry& e, float v) { return e.l < v; });
    float best = INFINITY;
    int best_index = -1;
    const auto consider = [&](const Entry& e) {
        const float dl = e.l - l, da = e.a - a, db = e.b - b;
        const float d = dl * dl + da * da + db * db;
        if (d < best || (d == best && e.index < best_index)) {
            best = d;
            best_index = e.index;
        }
    };
    for (auto up = start; up != by_lightness_.end(); ++up) {
        const float dl = up->l - l;
        // Strictly farther, so an entry whose lightness gap alone equals the best distance is
        // still weighed and can win the tie by its lower index.
        if (dl * dl > best) break;
        consider(*up);
    }
    for (auto down = start; down != by_lightness_.begin();) {
        --down;
        const float dl = l - down->l;
        if (dl * dl > best) break;
        consider(*down);
    }
    return best_index;
}
