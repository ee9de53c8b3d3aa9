#include "support/atlas_frames.h"

#include <regex>

std::vector<ReadFrame> read_frames(const std::string& text) {
    static const std::regex frame(
        R"rx((?:"([^"]*)": \{|"filename": "([^"]*)",)\n\s*"frame": \{"x": (\d+), "y": (\d+), "w": (\d+), "h": (\d+)\},\n)rx"
        R"rx(\s*"rotated": (true|false),\n\s*"trimmed": (true|false),\n)rx"
        R"rx(\s*"spriteSourceSize": \{"x": (\d+), "y": (\d+), "w": \d+, "h": \d+\},\n)rx"
        R"rx(\s*"sourceSize": \{"w": (\d+), "h": (\d+)\})rx");
    std::vector<ReadFrame> frames;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        ReadFrame f;
        f.name = m[1].matched ? m[1].str() : m[2].str();
        f.x = std::stoi(m[3]), f.y = std::stoi(m[4]), f.w = std::stoi(m[5]), f.h = std::stoi(m[6]);
        f.rotated = m[7] == "true", f.trimmed = m[8] == "true";
        f.source_x = std::stoi(m[9]), f.source_y = std::stoi(m[10]);
        f.source_w = std::stoi(m[11]), f.source_h = std::stoi(m[12]);
        frames.push_back(f);
    }
    return frames;
}

std::string read_image(const std::string& text) {
    static const std::regex image(R"rx("image": "([^"]*)")rx");
    std::smatch m;
    return std::regex_search(text, m, image) ? m[1].str() : "";
}
