// The title's dog as an icon, for the window and for the desktop alike.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/art_source.h"

namespace art {

// The side of the smallest square that holds the image's drawn part (colour 0
// trimmed off every side).
int icon_side(const Image& image);

// The drawn part on a size x size square of RGBA bytes, each art pixel a whole block
// at the largest whole scale that fits, centred; colour 0 clear, the others as the
// screen shows them. Fails for an empty image or one too large for `size`.
std::vector<std::uint8_t> draw_icon(const Image& image, const Palette& palette, int size);

}  // namespace art
