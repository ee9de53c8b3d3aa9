// What a write will meet at an output's path, found before anything is written:
// the file it would write, named by device and inode so that two spellings of one
// file are seen as one, and any reason it cannot be written.
#pragma once

#include <string>
#include <vector>

struct OutputTarget {
    std::string key;                   // one file, one key, however it is spelled
    std::vector<std::string> folders;  // keys of the folders the write must make, outermost first
};

// Throws a Failure naming `name` when the file at `resolved` could not be written:
// a part of its path is a file, its folder is not writable by this user, its name
// is too long for the file system, or it is there and not a regular file.
OutputTarget check_output(const std::string& name, const std::string& resolved);

// The key of the file at `resolved`, for an input; never throws.
std::string file_key(const std::string& resolved);
