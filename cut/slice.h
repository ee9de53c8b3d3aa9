// `slice SHEET --data FILE -o PATTERN`: the frames, and Aseprite's slices, that atlas
// data names, cut out of its sheet. A rotated frame is turned back upright; a
// trimmed one is put back into its whole sprite, the rest of which is the
// transparent index (0 unless given), unless its stored pixels alone are asked for.
#pragma once

#include <string>

#include "cut/atlas_read.h"
#include "cut/commands.h"

struct SliceOptions {
    Source source;
    std::string data;     // the atlas data, as its name is given
    std::string data_resolved;  // its path from the run's folder, when not `data` from the current one
    std::string pattern;  // {name} is a frame's name without its ending
    bool keep_trim = false;
};

struct CutRun;

void slice_command(CutRun& run, const SliceOptions& options);

// The same for data already read, its sheet given by `options.source`.
void slice_frames(CutRun& run, const SliceOptions& options, const AtlasIn& atlas);
