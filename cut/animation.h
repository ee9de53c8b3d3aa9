// --animate FILE.gif: the sprites grid, detect or pack cut, as the frames of an
// animated GIF in the sheet's own palette.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cut/atlas_data.h"
#include "cut/commands.h"
#include "cut/picture.h"

// One frame: the box of `picture` that holds its pixels, and where that box stands
// in the whole sprite (a trimmed one is smaller than its sprite).
struct AnimatedFrame {
    std::shared_ptr<const Picture> picture;
    Region box;
    int at_x = 0, at_y = 0;
    int whole_w = 0, whole_h = 0;
};

// A usage Failure unless the name ends in .gif.
void check_animation_name(const std::string& name);

// Plans the GIF, or with {tag} in its name one GIF a tag, its frames in the tag's
// direction. Each frame is its whole sprite, set so that the pivot (the centre
// without --pivot) stands still; around it the canvas is `fill`. Every frame shows
// for --duration milliseconds, 100 without.
void plan_animation(CutRun& run, const char* command, const AtlasOptions& atlas, const std::vector<AnimatedFrame>& frames,
                    const std::vector<FrameTag>& tags, int fill, int transparent);
