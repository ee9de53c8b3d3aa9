/*
 * Builds output names: a path is cut down to its bare name, and a pattern's fields are filled in
 * from one set of values. expand_pattern walks the pattern once from left to right, copying plain
 * characters and replacing braced fields, while number_field finds the integer a key stands for. A
 * pattern it can't read ends in a usage Failure, so no half-built name is returned. Nothing is
 * kept between calls.
 */
#include "cut/pattern.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cut/failure.h"

namespace {
// The pointer aims into the caller's fields and is good only as long as they are; null means the
// key names no number, which expand_pattern reports as an unknown field.
const int* number_field(const std::string& key, const PatternFields& f) {
    if (key == "i") return &f.i;
    if (key == "row") return &f.row;
    if (key == "col") return &f.col;
    if (key == "x") return &f.x;
    if (key == "y") return &f.y;
    if (key == "w") return &f.w;
    if (key == "h") return &f.h;
    return nullptr;
}
}  // namespace

std::string base_name(const std::string& path) {
    // a backslash parts folders too, as in a cut list
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string stem = std::filesystem::path(file).stem().string();
    // a name of dots alone would climb out of the output's folder
    if (stem.find_first_not_of('.') == std::string::npos) return std::string(std::max<std::size_t>(stem.size(), 1), '_');
    return stem;
}

std::string expand_pattern(const std::string& pattern, const PatternFields& fields) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        // Doubled braces are tested before single ones, so {{i}} comes out as the text {i} and no
        // field is looked up.
        if ((c == '{' || c == '}') && at + 1 < pattern.size() && pattern[at + 1] == c) {
            out += c;
            ++at;
            continue;
        }
        if (c == '}') throw Failure(pattern, "a } without its {; write }} for a brace", EXIT_USAGE);
        if (c != '{') {
            out += c;
            continue;
        }
        const std::size_t close = pattern.find('}', at);
        if (close == std::string::npos) throw Failure(pattern, "a { without its }", EXIT_USAGE);
        const std::string field = pattern.substr(at + 1, close - at - 1);
        const std::size_t colon = field.find(':');
        const std::string key = field.substr(0, colon);
        const std::string format = colon == std::string::npos ? "" : field.substr(colon + 1);
        at = close;
        if (key == "name" && format.empty()) {
            out += fields.name;
            continue;
        }
        const int* number = number_field(key, fields);
        if (number == nullptr) {
            throw Failure(pattern, "unknown field {" + field + "}; the fields are name, i, row, col, x, y, w, h",
                          EXIT_USAGE);
        }
        // {i:03} pads with zeros to three digits
        int digits = 0;
        if (!format.empty()) {
            if (format.find_first_not_of("0123456789") != std::string::npos) {
                throw Failure(pattern, "a field's width is written as in {i:03}", EXIT_USAGE);
            }
            // Leading zeros are dropped first, so the length test leaves std::stoi at most two
            // digits and it can't overflow: 0007 gives 7, 031 gives 31, and 00 leaves an empty
            // value, hence width 0.
            const std::string value = format.substr(std::min(format.find_first_not_of('0'), format.size()));
            if (value.size() > 2 || (!value.empty() && std::stoi(value) > MOST_DIGITS)) {
                throw Failure(pattern, "a field's width is at most " + std::to_string(MOST_DIGITS) + ", not " + format,
                              EXIT_USAGE);
            }
            digits = value.empty() ? 0 : std::stoi(value);
        }
        char text[MOST_DIGITS + 2];
        std::snprintf(text, sizeof text, "%0*d", digits, *number);
        out += text;
    }
    return out;
}
