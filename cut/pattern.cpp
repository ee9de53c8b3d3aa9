/*
 * Turns a pattern into an output name in one pass from left to right, copying plain text and
 * replacing each field with its value. Inserted text is not scanned again, so braces in the
 * input's name stay as they are. A malformed field throws, so a half-expanded name is not
 * returned.
 */
#include "cut/pattern.h"

#include <cstdio>
#include <filesystem>

#include "cut/failure.h"

namespace {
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

// Drops the last ending only: "a.b.pcx" gives "a.b".
std::string base_name(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::string expand_pattern(const std::string& pattern, const PatternFields& fields) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        // Doubled braces are tested before single ones, so "{{i}}" gives the text "{i}" and not a
        // number.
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
        // The loop's own step then moves past the closing brace.
        at = close;
        // A width on the name, as in {name:3}, falls through to number_field, which does not know
        // the key, and is refused as unknown.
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
            // One to three digits and nothing else, so stoi can neither fail to parse nor
            // overflow.
            if (format.size() > 3 || format.find_first_not_of("0123456789") != std::string::npos) {
                throw Failure(pattern, "a field's width is written as in {i:03}", EXIT_USAGE);
            }
            digits = std::stoi(format);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%0*d", digits, *number);
        out += text;
    }
    return out;
}
