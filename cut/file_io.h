// The cutter's file access. Every command first plans its outputs in memory, so a
// failure anywhere (a bad line of a cut list, two cuts of one name) stops it before
// anything is written; then the plan is written through write_outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cut/picture.h"

struct CutRun;

// How much one command, or one cut list, may plan before anything is written.
struct PlanLimits {
    std::size_t outputs = 100000;
    std::uint64_t bytes = std::uint64_t{1} << 30;
};

// How an output's bytes are made when its turn to be written comes (or a later line
// reads it), so that a plan may hold a box, not its bytes. It may run on another
// thread, and must have been checked to succeed.
using MakeBytes = std::function<Bytes()>;

// What a run will write, in order, and what it holds to write it.
struct Plan {
    struct Output {
        std::string name;      // as the user gave it
        std::string resolved;  // from the folder it was planned in
        Bytes bytes;
        MakeBytes make;        // or, when set, how its bytes are made
        std::uint64_t counted = 0;
        int line = 0;          // the line of the cut list that planned it; 0 outside one
    };
    std::vector<Output> outputs;
    std::map<std::string, std::size_t> at;  // file key (output_check.h) -> index into outputs
    std::set<std::string> folders;          // keys of the folders the plan makes
    std::uint64_t bytes = 0;                // counted against PlanLimits
    std::string printing;                   // for standard output once it is written
    std::string list;                       // the cut list planned, if any
};

// A path as the run takes it: a relative one from the run's folder, the current one
// or a cut list's.
std::string resolve_path(const CutRun& run, const std::string& path);

// The whole file. An output planned earlier in the same run is read as planned, so a
// cut list can trim what its earlier lines cut.
Bytes read_input(CutRun& run, const std::string& path);
// What tells one version of an input on the disk from another without reading it:
// its device, inode, size and times. "" for a planned output or a file that is not
// regular, which must be read to be known.
std::string input_stamp(CutRun& run, const std::string& path);

// Throws a Failure naming `command` when `outputs` more outputs, or `bytes` more
// bytes, would take the plan past its limits.
void check_room(const CutRun& run, const std::string& command, std::size_t outputs, std::uint64_t bytes);

// Throws a Failure when the output would write a file another planned output writes,
// or could not be written (output_check.h). A picture's output counts its `pixels`
// against the limit on bytes, or its bytes where they are more.
void plan_output(CutRun& run, const std::string& path, Bytes bytes, std::uint64_t pixels = 0);
// The same for an output whose bytes are made later, counting `counted` bytes.
void plan_output_later(CutRun& run, const std::string& path, MakeBytes make, std::uint64_t counted);
// Text for standard output, printed once the whole plan is written.
void plan_printing(CutRun& run, std::string text);
// Text for the file `path`, or for standard output when it is "-".
void plan_text(CutRun& run, const std::string& path, const std::string& text);
// Writes the planned outputs in the order they were planned (through OutputWriter)
// and empties the plan, then prints what was planned for standard output. Bytes made
// later are made a batch ahead of the writing, on a few threads. With `check_only`,
// empties it without writing or printing.
void write_planned(CutRun& run, bool check_only);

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
