// `run --data`: the sprites that a cut list's lines cut, gathered as frames of one
// file of atlas data pointing into the sheet they all come from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cut/atlas_data.h"
#include "cut/picture.h"

struct ListedFrame {
    std::string sheet;     // as the line gave it
    std::string resolved;  // from the folder it was cut in
    int sheet_w = 0, sheet_h = 0;
    AtlasFrame frame;
};

struct ListedFrames {
    std::vector<ListedFrame> frames;
    std::vector<int> line_starts;  // the first frame of each line that cut any, for --tags
};

struct CutRun;

// Adds the frame when the run gathers frames; a line's own --pivot goes with it.
void list_frame(CutRun& run, const std::string& sheet, const Picture& from, AtlasFrame frame);

// Plans the data file for the gathered frames, or a Failure when they come from more
// than one sheet. Paths are taken from the run's current folder.
void plan_listed_data(CutRun& run, const AtlasOptions& atlas);
