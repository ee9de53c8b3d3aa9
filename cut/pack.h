// `pack`: sprites into an indexed atlas of one or more pages, with the palette
// exact, and the atlas data pointing into it.
#pragma once

#include <string>
#include <vector>

#include "cut/atlas_data.h"

struct PackOptions {
    std::vector<std::string> sprites;  // files
    std::vector<std::string> from;     // command lines whose pictures are sprites
    std::vector<std::string> lists;    // cut lists whose pictures are sprites
    std::string out;                   // the atlas, {page} naming each page
    std::string palette;               // --palette FILE: the atlas's colours
    int transparent = -1;  // -1: the run's, else 0
    int padding = 0, extrude = 0;
    int max_w = 4096, max_h = 4096;
    bool power_of_two = false, rotation = false, dedupe = false;
    AtlasOptions atlas;
};

struct CutRun;

void pack_command(CutRun& run, const PackOptions& options);
