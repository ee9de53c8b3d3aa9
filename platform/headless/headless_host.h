// The headless host: a virtual clock driven by a script of keys, with a trace.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

struct HeadlessOptions {
    std::string script_path;
    std::string trace_path;  // empty: no trace
};

// Null with `error` set when the script cannot be read or parsed.
std::unique_ptr<Host> make_headless_host(const HeadlessOptions& options, std::string& error);
