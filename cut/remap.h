// remap: a picture's colours onto the indices of a fixed palette, exact colours
// first, with ranges of indices kept as they are or kept out of the mapping.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cut/colour_map.h"
#include "cut/commands.h"

struct RemapOptions {
    Source source;
    std::string to;  // --to: the palette, from a picture or a palette file
    std::string out;
    bool nearest = false;
    IndexRange prefer, lock, reserve;          // empty unless given
    std::vector<std::pair<int, int>> swaps;    // --swap N:M, in the order given
    int alpha_to = -1;
};

struct CutRun;
void remap_command(CutRun& run, const RemapOptions& options);
