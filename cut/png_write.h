// Indexed PNGs with all 256 palette entries in their order, the same bytes every run.
#pragma once

#include "cut/picture.h"

// `transparent` is an index to mark fully transparent in a tRNS chunk, or -1.
Bytes png_file(const Picture& picture, int transparent);
