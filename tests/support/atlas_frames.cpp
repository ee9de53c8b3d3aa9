/*
 * Searches the text for each "frame" key, takes the frame's name from the line above it, and reads
 * the numbers and flags after it with one fixed sscanf pattern. The pattern fixes the order of the
 * keys, so a change in the writer's layout makes frames drop out of the result rather than raise
 * an error. An entry that fails any step is skipped and the search goes on behind its key. The
 * image name is found by a search of its own.
 */
#include "support/atlas_frames.h"

#include <cstdio>
#include <cstring>

// A plain scanner over the fixed layout: std::regex trips GCC 12's maybe-uninitialized
// warning inside <regex> under the sanitizers, which the build treats as an error.
namespace {

// The name on the line above a "frame" key: `"NAME": {` (hash) or `"filename": "NAME",` (array).
bool frame_name(const std::string& text, size_t frame_at, std::string& name) {
    // The nearest line break before the key ends the line that holds the name. If there is no
    // break before that one, the name's line is the first of the text and starts at 0.
    const size_t line_end = text.rfind('\n', frame_at);
    if (line_end == std::string::npos || line_end == 0) return false;
    const size_t before = text.rfind('\n', line_end - 1);
    std::string line = text.substr(before == std::string::npos ? 0 : before + 1,
                                   line_end - (before == std::string::npos ? 0 : before + 1));
    // A line of blanks alone is erased whole, since the search returns npos, and then matches
    // neither form.
    line.erase(0, line.find_first_not_of(" \t"));
    const std::string filename = "\"filename\": \"";
    if (line.compare(0, filename.size(), filename) == 0) {
        const size_t close = line.find('"', filename.size());
        if (close == std::string::npos || line.compare(close, 2, "\",") != 0) return false;
        name = line.substr(filename.size(), close - filename.size());
        return true;
    }
    const std::string opens = "\": {";
    // The size check comes first because the subtraction after it would wrap round on a shorter
    // line. For "a": { the line has 6 characters and the ending 4, which leaves 6 - 1 - 4 = 1 for
    // the name.
    if (line.size() < opens.size() + 1 || line[0] != '"' ||
        line.compare(line.size() - opens.size(), opens.size(), opens) != 0)
        return false;
    name = line.substr(1, line.size() - 1 - opens.size());
    // A quote left inside means the line held more than one plain quoted name, so it is refused.
    return name.find('"') == std::string::npos;
}

}  // namespace

std::vector<ReadFrame> read_frames(const std::string& text) {
    std::vector<ReadFrame> frames;
    const std::string key = "\"frame\": {";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        ReadFrame f;
        if (!frame_name(text, at, f.name)) continue;
        // Five letters and the closing zero: room for "false", the longer of the two words.
        char rotated[6] = {}, trimmed[6] = {};
        int used = 0;
        const int got = std::sscanf(text.c_str() + at,
            "\"frame\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}, \"rotated\": %5[a-z], \"trimmed\": %5[a-z], "
            "\"spriteSourceSize\": {\"x\": %d, \"y\": %d, \"w\": %*d, \"h\": %*d}, "
            "\"sourceSize\": {\"w\": %d, \"h\": %d}%n",
            &f.x, &f.y, &f.w, &f.h, rotated, trimmed, &f.source_x, &f.source_y, &f.source_w, &f.source_h, &used);
        // The two %*d and the %n do not count towards the 10. A missing last brace would still
        // give 10, but %n is then never reached and used stays 0.
        if (got != 10 || used == 0) continue;
        if (std::strcmp(rotated, "true") != 0 && std::strcmp(rotated, "false") != 0) continue;
        if (std::strcmp(trimmed, "true") != 0 && std::strcmp(trimmed, "false") != 0) continue;
        f.rotated = std::strcmp(rotated, "true") == 0;
        f.trimmed = std::strcmp(trimmed, "true") == 0;
        frames.push_back(f);
    }
    return frames;
}

std::string read_image(const std::string& text) {
    const std::string key = "\"image\": \"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    const size_t close = text.find('"', at + key.size());
    return close == std::string::npos ? "" : text.substr(at + key.size(), close - at - key.size());
}

void PrintTo(const ReadFrame& f, std::ostream* out) {
    *out << '"' << f.name << "\" " << f.w << 'x' << f.h << '+' << f.x << '+' << f.y << (f.rotated ? " rotated" : "")
         << (f.trimmed ? " trimmed" : "") << ", at " << f.source_x << ',' << f.source_y << " of " << f.source_w << 'x'
         << f.source_h;
}
