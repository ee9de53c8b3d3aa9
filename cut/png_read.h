// PNG pictures for the cutter, read with libpng's low-level calls and no
// transforms, so every index is the file's own.
#pragma once

#include <string>

#include "cut/picture.h"

// An indexed PNG of 1, 2, 4 or 8 bits keeps its indices and its palette. A grey or
// colour PNG needs `map_to`: each colour becomes the first index that holds it
// exactly, and a colour it lacks is an error naming the colour and where it is.
Picture read_png(const std::string& name, const Bytes& file, const Palette* map_to);

bool is_png(const Bytes& file);

// What `info` shows of a PNG.
struct PngFacts {
    int width = 0, height = 0, bit_depth = 0, colour_type = 0, interlace = 0;
    int palette_entries = 0;
    int transparent_entries = 0;  // tRNS
};
PngFacts png_facts(const std::string& name, const Bytes& file);
