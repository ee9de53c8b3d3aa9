// The program's run on a host, for every entry point: the command line's, the
// browser's and the benchmarks'.
#pragma once

#include <functional>
#include <memory>

#include "platform/machine.h"

// Attaches `host` to the machine and calls `run` until it returns or the machine
// stops; then flushes standard output, detaches and ends the host. Returns the
// status the machine stopped with, or 0.
int run_on_host(std::unique_ptr<Host> host, TypedText typed, const std::function<void()>& run);
