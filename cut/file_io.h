// The cutter's file access. Every command first plans its outputs in memory, so a
// failure anywhere (a bad line of a cut list, two cuts of one name) stops it before
// anything is written; then the plan is written through write_outputs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cut/picture.h"

// Relative paths are taken from this folder: the current one, or a cut list's.
void set_base_folder(const std::string& folder);
std::string resolve_path(const std::string& path);

// The whole file. An output planned earlier in the same run is read as planned, so a
// cut list can trim what its earlier lines cut.
Bytes read_input(const std::string& path);

// Throws a Failure when an output of the same name is already planned.
void plan_output(const std::string& path, Bytes bytes);
// Writes the planned outputs in the order they were planned and forgets them; makes
// the folders they need. With `check_only`, forgets them without writing.
void write_planned(bool check_only);
void forget_planned();
std::size_t planned_count();

// The one place outputs reach the disk: each complete or not at all, keeping the
// mode of a file it replaces, in order. On a failure the outputs before it are
// written and none after it.
struct Output {
    std::string path;
    const Bytes* bytes;
};
struct WriteFailure {
    std::size_t index;  // outputs.size() when all were written
    std::string why;
};
WriteFailure write_outputs(const std::vector<Output>& outputs);
