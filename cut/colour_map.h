// Colours to the indices of a fixed palette: a colour the palette holds takes its
// index, any other the nearest by distance in Oklab, among the indices allowed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "cut/picture.h"

// A span of indices, both ends included.
struct IndexRange {
    int first = 0, last = -1;
    bool holds(int i) const { return i >= first && i <= last; }
};

class ColourMap {
public:
    // `allowed[i]` says whether index i may be chosen at all; of the indices holding
    // a colour exactly, the lowest in `prefer` is taken, else the lowest.
    ColourMap(const Palette& palette, const std::array<bool, 256>& allowed, IndexRange prefer);

    // The index holding `rgb` (0xRRGGBB) exactly, or -1.
    int exact(std::uint32_t rgb) const;
    // The index nearest `rgb` in Oklab; of equal distances the lowest index. -1 when
    // no index is allowed. Safe to call from several threads at once.
    int nearest(std::uint32_t rgb) const;
    // Keeps each nearest index found, for a picture of many pixels: 32 MB.
    void remember_nearest();

private:
    struct Entry {
        float l, a, b;
        int index;
    };
    int search(std::uint32_t rgb) const;

    std::vector<Entry> by_lightness_;  // the allowed entries, darkest first
    std::vector<std::pair<std::uint32_t, int>> exact_;  // colour and index, by colour
    // for each of the 2^24 colours, its nearest index plus 1 once found; 0 before
    std::unique_ptr<std::atomic<std::uint16_t>[]> found_;
};

// A colour in Oklab: lightness, and its two opposed axes.
std::array<float, 3> oklab_of(std::uint32_t rgb);
