// Atlas data as other tools write it, read for cutting: TexturePacker's JSON hash and
// array, Aseprite's forms of them with their slices, and the cutter's own list. The
// whole file is checked before any frame is used; the first fault is a Failure
// naming the file and the frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cut/atlas_data.h"
#include "cut/picture.h"

// A frame as the engines take it: `frame` is where its pixels lie on the sheet, w by
// h as the sprite stands; a rotated frame's pixels are stored turned a quarter
// clockwise, h wide and w high. A trimmed frame's pixels stand at source_x,
// source_y in a sprite of source_w by source_h; an untrimmed frame is its whole
// sprite.
struct FrameIn {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
    bool trimmed = false;
    int source_x = 0, source_y = 0, source_w = 0, source_h = 0;
    std::optional<Pivot> pivot;  // fractions of the sprite
    int duration = -1;           // milliseconds, when the data gives it
};

// An Aseprite slice's key: from frame `frame` on, the slice is this box of the whole
// sprite.
struct SliceKeyIn {
    int frame = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

struct SliceIn {
    std::string name;
    std::vector<SliceKeyIn> keys;
};

struct AtlasIn {
    std::vector<FrameIn> frames;
    std::vector<SliceIn> slices;
    std::string image;           // meta.image, or the own list's "source"; may be ""
    int width = -1, height = -1;  // meta.size, when given
};

// Whether a file's content is JSON rather than a cut list's lines: its first
// character, past a byte-order mark and white space, is '{'.
bool looks_like_json(const Bytes& file);

// Throws a Failure naming `name` for a file that is not such data, or holds a frame
// or slice that is not whole numbers in their places.
AtlasIn read_atlas(const std::string& name, const Bytes& file);
