/*
 * Copies a box out of a picture row by row, where the box may lie partly or wholly outside. The
 * caller provides cutout_bytes of room in `out`.
 */
#include "formats/cutout.h"

#include <algorithm>
#include <cstring>

std::uint32_t cutout_bytes(std::int16_t box_w, std::int16_t box_h) {
    if (box_w < 1 || box_h < 1) return 0;
    return static_cast<std::uint32_t>(box_w) * static_cast<std::uint32_t>(box_h);
}

void cut_box(const std::uint8_t* picture, int picture_w, int picture_h, int left, int top, std::int16_t box_w,
             std::int16_t box_h, std::uint8_t* out) {
    const std::uint32_t bytes = cutout_bytes(box_w, box_h);
    if (bytes == 0) return;
    // Cleared before the early return, so a box wholly off the picture gives zeros.
    std::memset(out, 0, bytes);
    // the columns of the box that lie on the picture, the same for every row
    const int from = std::max(left, 0);
    const int to = std::min(left + box_w, picture_w);
    if (from >= to) return;
    for (int r = std::max(top, 0); r < std::min(top + box_h, picture_h); ++r) {
        // With left at -3 and a box 10 wide, columns 0 to 6 land at 3 to 9.
        std::memcpy(out + static_cast<std::size_t>(r - top) * box_w + (from - left),
                    picture + static_cast<std::size_t>(r) * picture_w + from, static_cast<std::size_t>(to - from));
    }
}
