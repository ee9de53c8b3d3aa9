// The cutter's file access. Every command first plans its outputs in memory, so a
// failure anywhere (a bad line of a cut list, two cuts of one name) stops it before
// anything is written; then the plan is written through write_outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cut/picture.h"

// Relative paths are taken from this folder: the current one, or a cut list's.
void set_base_folder(const std::string& folder);
std::string resolve_path(const std::string& path);

// The whole file. An output planned earlier in the same run is read as planned, so a
// cut list can trim what its earlier lines cut.
Bytes read_input(const std::string& path);

// How much one command, or one cut list, may plan before anything is written.
struct PlanLimits {
    std::size_t outputs = 100000;
    std::uint64_t bytes = std::uint64_t{1} << 30;
};
void set_plan_limits(const PlanLimits& limits);
const PlanLimits& plan_limits();
// Throws a Failure naming `command` when `outputs` more outputs, or `bytes` more
// bytes, would take the plan past its limits.
void check_room(const std::string& command, std::size_t outputs, std::uint64_t bytes);

// Throws a Failure when the output would write a file another planned output writes,
// or could not be written (output_check.h). A picture's output counts its `pixels`
// against the limit on bytes, or its bytes where they are more.
void plan_output(const std::string& path, Bytes bytes, std::uint64_t pixels = 0);
// Text for standard output, printed once the whole plan is written.
void plan_printing(std::string text);
// Writes the planned outputs in the order they were planned and forgets them; makes
// the folders they need, then prints what was planned for standard output. With
// `check_only`, forgets them without writing or printing.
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
