// Reads back the frames of TexturePacker-style atlas data as kelmosa-cut writes it
// (hash or array, one key a line), for tests that check where each frame lies.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct ReadFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false, trimmed = false;
    int source_x = 0, source_y = 0, source_w = 0, source_h = 0;  // spriteSourceSize's place; sourceSize
    bool operator==(const ReadFrame&) const = default;
};

// A frame as a failed check shows it: its name and every field.
void PrintTo(const ReadFrame& f, std::ostream* out);

// The frames in the order the text holds them; a frame the text garbles is left out.
std::vector<ReadFrame> read_frames(const std::string& text);

// meta.image, or "" when there is none.
std::string read_image(const std::string& text);
