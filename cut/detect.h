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

// The commonest colour of the picture that is not `frame_colour`; the lowest on a tie.
int commonest_besides(const Picture& picture, int frame_colour);

struct DetectRules {
    IndexSet background;      // pixels of these indices part the sprites
    int connect = 8;          // pixels touch at 4 sides, or 8 with the corners
    int min_w = 1, min_h = 1;
    int merge = 0;
    int frame_colour = -1;    // when set: the sprites are the cells that lines of it bound
    bool keep_contained = false;
};

// Groups of pixels not of the background each give a box; with a frame colour,
// each area of other colours (touching at 4 sides) that lines of it close in on
// every side, away from the picture's edge. Boxes closer than `merge` pixels are
// joined; unless `keep_contained`, a box inside another (or the same as an earlier
// one) is dropped; then boxes narrower than min_w or lower than min_h are. More
// than `most_pieces` groups of pixels is a Failure, found before they are all held.
std::vector<FoundBox> find_sprites(const Picture& picture, const DetectRules& rules, std::size_t most_pieces);
// The same with one background, keeping contained boxes.
std::vector<FoundBox> find_sprites(const Picture& picture, int background, int connect, int min_w, int min_h,
                                   int merge, std::size_t most_pieces);

// Drops each box that lies inside another, and each the same as an earlier one;
// the others keep their order.
void drop_contained(std::vector<FoundBox>& boxes);

// Boxes whose rows overlap form a line; lines run top to bottom, and boxes within a
// line left to right. Sets row and col.
void put_in_reading_order(std::vector<FoundBox>& boxes);
