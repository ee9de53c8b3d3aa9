// Runs the real kelmosa binary headless in a scratch folder of its own, as a user
// would see it: exit status, standard output and error, the trace and the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

// The script lines every run shares. SKIP_TITLE ends the title with Enter and lets
// its cycle run out, into point mode; QUIT holds Alt+X long enough for any mode's
// pass to see it.
inline constexpr const char* SKIP_TITLE = "tap Enter\nwait 3500\n";
inline constexpr const char* QUIT = "down Alt\ndown X\nwait 100\nup X\nup Alt\n";

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> trace;  // "TIME EVENT" lines
    // The events without their times.
    std::vector<std::string> events() const;
};

// Writes `script` into the folder and runs `kelmosa --headless --script ... --trace ...`
// there, with any further arguments.
RunResult run_kelmosa(const ScratchDir& dir, const std::string& script,
                      const std::vector<std::string>& extra_args = {},
                      const std::vector<std::string>& environment = {});
// Runs the binary with exactly these arguments in the folder. The data folders of
// the desktop and $KELMOSA_DATA are cleared, so that no installed copy answers for
// a missing file; `environment` ("NAME=VALUE") is set after that.
RunResult run_kelmosa_args(const ScratchDir& dir, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment = {});
// The same for kelmosa-cut.
RunResult run_cutter(const ScratchDir& dir, const std::vector<std::string>& args);

// Bounds on a run: its address space, and the seconds of processor and of clock it
// may take; a run past a bound is killed. 0 is no bound.
struct RunCaps {
    std::uint64_t memory_bytes = 0;
    unsigned seconds = 0;
};
RunResult run_cutter(const ScratchDir& dir, const std::vector<std::string>& args, const RunCaps& caps);
