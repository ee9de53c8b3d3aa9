// `tiles`: a picture cut into cells, each distinct cell once in a tile sheet (with
// its mirrors matched, when asked), and a map of which tile each cell shows.
#pragma once

#include <string>

#include "cut/commands.h"

struct TilesOptions {
    Source source;
    int cell_w = 0, cell_h = 0;
    int margin_x = 0, margin_y = 0;
    int spacing_x = 0, spacing_y = 0;
    int columns = 16;  // of the tile sheet
    bool flips = false;
    bool keep_duplicates = false;
    std::string out;  // the tile sheet
    std::string map;  // .json, .csv or .bin
    std::string data, data_format;
};

// A map word of .bin, and of .csv with flips: the tile's number in the low 14 bits,
// then a bit for a mirror left to right and one for a mirror top to bottom.
constexpr int TILE_NUMBER_BITS = 14;
constexpr unsigned FLIP_HORIZONTAL = 1u << 14;
constexpr unsigned FLIP_VERTICAL = 1u << 15;

// A usage Failure unless the map's name ends in .json, .csv or .bin.
void check_map_name(const std::string& map);

struct CutRun;

void tiles_command(CutRun& run, const TilesOptions& options);
