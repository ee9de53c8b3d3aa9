// Output names from a pattern's fields: {name}, {i} or {i:03}, {row}, {col}, {x},
// {y}, {w}, {h}; {{ and }} stand for braces.
#pragma once

#include <string>

struct PatternFields {
    std::string name;  // the input's base name
    int i = 0, row = 0, col = 0, x = 0, y = 0, w = 0, h = 0;
};

// The widest a number's field may be: {i:31}.
constexpr int MOST_DIGITS = 31;

// Throws a usage Failure naming the pattern for an unknown or malformed field.
std::string expand_pattern(const std::string& pattern, const PatternFields& fields);

// The base name of a path without its ending: "sheets/dog.pcx" gives "dog". It never
// holds / or \ and is never empty, "." or "..": such a name is as many _ as it has
// dots, at least one ("...png" gives "__").
std::string base_name(const std::string& path);
