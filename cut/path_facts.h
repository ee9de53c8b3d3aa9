// What the cutter's output checks and its input stamps ask of the file system: on
// Linux stat(2), access(2) and pathconf(3); on Windows its own calls.
#pragma once

#include <cstddef>
#include <string>

struct PathFacts {
    int error = 0;  // errno of looking at it; 0 when it is there
    bool folder = false;
    bool regular = false;
    std::string key;  // one file, one key, however it is spelled
};
PathFacts look_at(const std::string& path);

// Whether this user may make files in `folder`, or write the file at `path`; false
// with errno saying why.
bool may_make_files_in(const std::string& folder);
bool may_write_file(const std::string& path);

// The longest name, and path with its ending 0, that the file system holding
// `folder` takes; and the longest path any call takes at all.
struct NameLimits {
    long name;
    long path;
};
NameLimits name_limits(const std::string& folder);
std::size_t longest_path();

// The part of `path` that names where it starts ("/"; on Windows also "C:\" or
// "\\server\share\"), empty for a relative path; and whether `c` divides folders.
std::string path_root(const std::string& path);
bool divides_folders(char c);

// What tells a changed file from an unchanged one: its identity, size and times.
// Empty when it is not a regular file.
std::string file_stamp(const std::string& path);
