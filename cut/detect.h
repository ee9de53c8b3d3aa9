// Finding sprites on a sheet: groups of connected non-background pixels, each
// taken by its bounding box, in reading order.
#pragma once

#include <cstddef>
#include <vector>

#include "cut/picture.h"

struct FoundBox {
    int x = 0, y = 0, w = 0, h = 0;
    int row = 0, col = 0;  // the line in reading order, and the place within it
};

// The commonest colour on the picture's border; the lowest such index on a tie.
int border_background(const Picture& picture);

// `connect` is 4 or 8. Boxes closer than `merge` pixels are joined, then boxes
// narrower than min_w or lower than min_h are dropped. More than `most_pieces`
// groups of pixels is a Failure, found before they are all held.
std::vector<FoundBox> find_sprites(const Picture& picture, int background, int connect, int min_w, int min_h,
                                   int merge, std::size_t most_pieces);

// Boxes whose rows overlap form a line; lines run top to bottom, and boxes within a
// line left to right. Sets row and col.
void put_in_reading_order(std::vector<FoundBox>& boxes);
