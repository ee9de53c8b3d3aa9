// PCX pictures for the cutter: the editor's own decoding, at the picture's size.
#pragma once

#include <string>

#include "cut/picture.h"

// What a careful reader would look at in a PCX file; the editor reads only the size.
struct PcxFacts {
    int manufacturer = 0, version = 0, encoding = 0, bits = 0, planes = 0;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // the window, as signed 16-bit numbers
    int bytes_per_line = 0;
    bool scan_lines = false;    // whether the header describes its scan lines
    bool has_marker = false;    // the 0Ch byte before the last 768
    bool ends_early = false;    // the picture's data runs into the palette or past the end
};

PcxFacts pcx_facts(const Bytes& file);

// With `frame`, the picture is the editor's view of the file: its top-left 320x200,
// the rest 0. Without, it has the header's size. Warns of what a careful reader
// should doubt, or with `strict` refuses it.
Picture read_pcx(const std::string& name, const Bytes& file, bool frame, bool strict);
