// The cutter's file access. Every command first plans its outputs in memory, so a
// failure anywhere (a bad line of a cut list, two cuts of one name) stops it before
// anything is written; then the plan is written through write_outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cut/picture.h"

// Relative paths are taken from this folder: the current one, or a cut list's.
void set_base_folder(const std::string& folder);
std::string resolve_path(const std::string& path);

// The whole file. An output planned earlier in the same run is read as planned, so a
// cut list can trim what its earlier lines cut.
Bytes read_input(const std::string& path);
// What tells one version of an input on the disk from another without reading it:
// its device, inode, size and times. "" for a planned output or a file that is not
// regular, which must be read to be known.
std::string input_stamp(const std::string& path);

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
// The same for an output whose bytes are made only when its turn to be written comes
// (or a later line reads it), so that the plan holds a box, not its bytes. `make`
// may run on another thread, and must have been checked to succeed.
using MakeBytes = std::function<Bytes()>;
void plan_output_later(const std::string& path, MakeBytes make, std::uint64_t counted);
// Text for standard output, printed once the whole plan is written.
void plan_printing(std::string text);
// Writes the planned outputs in the order they were planned (through OutputWriter)
// and forgets them, then prints what was planned for standard output. Bytes made
// later are made a batch ahead of the writing, on a few threads. With `check_only`,
// forgets them without writing or printing.
void write_planned(bool check_only);
void forget_planned();
std::size_t planned_count();

// Whether outputs are brought to the disk before the run ends (--sync).
void set_durable_outputs(bool durable);

// The one place outputs reach the disk. Each output is written whole under its name
// or not at all, in order, as its turn comes: its folders are made then, and its
// bytes are handed over then, so a plan need not hold them all. A failed output
// leaves the outputs before it whole, it and those after it as they were, and no
// folder that the writer made and nothing was written into.
struct WriteFailure {
    std::size_t index;  // the outputs written before the failure; all of them when none failed
    std::string why;
};
class OutputWriter {
public:
    explicit OutputWriter(bool durable);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;
    // Writes the next output; "" when it is whole under its name, else why not.
    std::string write(const std::string& path, const void* bytes, std::size_t count);
    // With `durable`, brings every output written to the disk; index is then the
    // first output that could not be.
    WriteFailure finish();

private:
    struct State;
    State* state_;
};

struct Output {
    std::string path;
    const Bytes* bytes;
};
WriteFailure write_outputs(const std::vector<Output>& outputs, bool durable);
