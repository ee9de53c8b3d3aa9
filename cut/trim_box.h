// The part of a box that holds a sprite's pixels: those not of the background index.
#pragma once

#include "cut/commands.h"
#include "cut/picture.h"

// The smallest box inside `box` holding every pixel that is not `background`; a
// pixel off the picture is 0, as a cut gives it. A box of background only trims to
// its top-left pixel, so that every trimmed sprite has one.
Region trimmed_box(const Picture& picture, const Region& box, int background);
// The same with several background indices.
Region trimmed_box(const Picture& picture, const Region& box, const IndexSet& background);
