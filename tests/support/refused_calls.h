// A process in which the kernel refuses what some file systems refuse: unnamed files
// (O_TMPFILE), and any system call named, for the tests of the paths that then run.
// The refusal holds for the process and whatever it starts.
#pragma once

#include <vector>

struct RefusedCall {
    int number;  // __NR_...
    int error;   // what the call then fails with
};

// False when no seccomp filter can be installed here.
bool refuse_in_this_process(bool unnamed_files, const std::vector<RefusedCall>& calls = {});
