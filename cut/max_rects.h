// Rectangles packed into pages by the maximal-rectangles method: every free
// rectangle of a page is kept whole (they overlap), and each box goes where a rule
// scores it best. Several rules, orders and page widths are tried and the smallest
// total area kept, so the same boxes always give the same places.
#pragma once

#include <vector>

struct PackBox {
    int w = 0, h = 0;  // the room a box needs, its padding included
};

struct PackPlace {
    int page = 0;
    int x = 0, y = 0;
    bool rotated = false;  // stored turned a quarter: it takes h across and w down
};

struct PackPages {
    std::vector<PackPlace> places;  // one a box, in the boxes' order
    struct Size {
        int w = 0, h = 0;
    };
    std::vector<Size> pages;  // each page's size, its trailing padding taken off
};

struct PackLimits {
    int max_w = 4096, max_h = 4096;  // a page's largest size
    int padding = 0;                 // taken off each page's right and bottom edge
    bool rotation = false;
    bool power_of_two = false;
};

// The boxes on as few pages as the method finds, each page no larger than the
// limits. A box that fits no page even alone gives nothing: its index is returned in
// `too_large` and the places are empty.
PackPages pack_boxes(const std::vector<PackBox>& boxes, const PackLimits& limits, int& too_large);
