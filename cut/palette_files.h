// Palette files: JASC-PAL and GIMP texts by their first line, a hex list (.hex)
// and Photoshop's colour table (.act) by their ending.
#pragma once

#include <optional>
#include <string>

#include "cut/picture.h"

// The palette of a palette file, or nothing for a file of another kind (a picture).
// Throws a Failure naming the line of a palette file that does not read.
std::optional<Palette> read_palette_text(const std::string& path, const Bytes& file);
