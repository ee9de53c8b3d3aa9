// `run CUTLIST`: one command a line, checked and planned whole before any is written.
#pragma once

#include <string>

#include "cut/atlas_data.h"
#include <vector>

// Splits a line into words: white space separates them, double quotes keep spaces,
// a backslash is a folder separator (/), and a word starting with # ends the line.
std::vector<std::string> cut_list_words(const std::string& line);

struct CutRun;

// Plans every line into `run`, and gives how many commands it held; an error names
// the list's file and line. Relative paths are taken from the list's folder after it.
// Atlas data (JSON) plans its frames as run_cut_list says, and gives -1.
int plan_cut_list(CutRun& run, const std::string& path, const std::string& pattern = "");
// Plans every line into `run` as plan_cut_list does. Then writes the plan, unless
// `check_only`. A file of atlas data (JSON) is a list too: its frames are cut from
// the sheet its meta.image names, as `slice` cuts them, named by `pattern` (each
// frame's own name when it is empty).
// With `data.data`, the frames of every line's sprites (cut, grid, detect, trim and
// slice lines) are written there as atlas data, `data`'s options holding for them
// all; its tags without counts take a line each.
void run_cut_list(CutRun& run, const std::string& path, bool check_only, const std::string& pattern,
                  const AtlasOptions& data);
