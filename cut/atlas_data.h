// Atlas data as engines load it: TexturePacker's JSON hash and array and Aseprite's
// forms of them, or the cutter's own list of cuts. The text is the same bytes for
// the same frames: keys in one order, integers as they are, fractions at their
// shortest exact form.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class DataFormat { kelmosa, texturepacker_hash, texturepacker_array, aseprite_hash, aseprite_array };

// A usage Failure for any other name.
DataFormat data_format_named(const std::string& name);

// A pivot as fractions of the sprite, or in its pixels.
struct Pivot {
    double x = 0.5, y = 0.5;
    bool pixels = false;
};

// Where a frame's pixels lie in the image, and where they stood in the sprite they
// were trimmed from (the whole sprite when not trimmed).
struct AtlasFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // in the image; w and h the sprite's, before any turn
    bool rotated = false;            // stored turned a quarter clockwise: h across, w down
    bool trimmed = false;
    int source_x = 0, source_y = 0;  // the trimmed box's place in the sprite
    int source_w = 0, source_h = 0;  // the sprite's whole size
    // grid and detect's place of the sprite on its sheet, for the cutter's own list
    bool has_place = false;
    int row = 0, col = 0;
    std::optional<Pivot> pivot;  // its own, over the data's
};

struct FrameTag {
    std::string name;
    int from = 0, to = 0;  // frame numbers, both included
    std::string direction = "forward";
};

// What grid, detect and pack add to their sprites in the data.
struct AtlasOptions {
    std::string data;         // --data FILE, or empty
    std::string format;       // --data-format, or empty for texturepacker-hash
    bool trim = false;        // --trim
    std::optional<Pivot> pivot;
    std::string tags;         // --tags, as given
    int duration = -1;        // --duration MS; -1: Aseprite's 100, and none in TexturePacker's
    std::string animate;      // --animate FILE.gif, or empty
};

// --pivot X,Y: fractions (0.5,1) or pixels (8px,15px); a usage Failure otherwise.
Pivot pivot_in(const std::string& text);

// --tags NAME[:COUNT][:DIRECTION],...: each tag takes a row of frames (`row_starts`
// holds the first frame of every row, in order) or, with a count, that many frames
// after the previous tag's. A usage Failure when they do not fit the frames.
std::vector<FrameTag> tags_in(const std::string& text, const std::vector<int>& row_starts, int frames);

struct AtlasData {
    std::string source;  // the cutter's own list names the sheet as it was given
    std::string image;   // the others as a name relative to the data file's folder
    int width = 0, height = 0;
    std::vector<AtlasFrame> frames;
    std::vector<FrameTag> tags;
    std::optional<Pivot> pivot;
    int duration = -1;
};

std::string atlas_text(const AtlasData& data, DataFormat format);

// `image` as a name relative to the folder of `data_file` (both resolved against the
// same folder), so that an engine loading the data finds it.
std::string image_from(const std::string& data_file, const std::string& image);
