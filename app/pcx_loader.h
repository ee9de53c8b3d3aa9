// Loading a 256-colour PCX picture from a file into a frame, the palette and the
// display.
#pragma once

#include <cstdint>

#include "gfx/frame.h"

extern std::uint8_t pcx_header[128];  // the header of the file read last

// Fills `destination`, `pcx_header` and `palette` and loads the palette into the
// display; a file that cannot be opened changes nothing.
void load_pcx(const char* file_name, FrameBuffer destination);
