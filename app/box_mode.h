// Box selection: stretching a box from an anchor, confirming it, moving it.
#pragma once

#include <cstdint>

struct Selection {
    std::int16_t anchor_x;  // the cursor when box mode began
    std::int16_t anchor_y;
    std::int16_t box_w;  // set only while the box is stretched
    std::int16_t box_h;
    std::int16_t confirm_count;  // passes of the moving phase: 1, 2..10, 2..10, ...
    std::int16_t confirmed;      // 1 in a pass that found Enter or Space pressed
};

extern Selection selection;

void box_mode();
