// What a write will meet at an output's path, found before anything is written:
// the file it would write, named by its identity on the disk so that two spellings
// of one file are seen as one, and any reason it cannot be written.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cut/path_facts.h"

struct OutputTarget {
    std::string key;                   // one file, one key, however it is spelled
    std::vector<std::string> folders;  // keys of the folders the write must make, outermost first
};

// What a run has looked at on the disk: nothing is written while it plans, so what
// it saw stays so. A grid's thousands of outputs share a few folders.
struct OutputChecks {
    struct Folder {
        int error = 0;  // errno of looking at it
        bool folder = false;
        std::string key;
    };
    std::map<std::string, Folder> folders;
    std::map<std::string, int> writable;  // errno of asking to write into a folder, 0 when it may
    std::map<std::string, NameLimits> limits;
    std::size_t current_folder_length = 0;  // 0 until it is needed
};

// Throws a Failure naming `name` when the file at `resolved` could not be written:
// a part of its path is a file, its folder is not writable by this user, its name
// is too long for the file system, or it is there and not a regular file.
OutputTarget check_output(OutputChecks& checks, const std::string& name, const std::string& resolved);

// The key of the file at `resolved`, for an input; never throws.
std::string file_key(OutputChecks& checks, const std::string& resolved);
