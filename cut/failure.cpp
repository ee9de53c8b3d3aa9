/*
 * Keeps one process-wide strict flag; while it is set, warn throws its reason as a Failure instead
 * of printing it, so code after a warn may not run.
 */
#include "cut/failure.h"

#include <cstdio>

namespace {
bool strict_warnings = false;
}  // namespace

void set_strict(bool strict) { strict_warnings = strict; }
bool strict_now() { return strict_warnings; }

void warn(const std::string& name, const std::string& reason) {
    if (strict_warnings) throw Failure(name, reason + " (an error with --strict)");
    std::fprintf(stderr, "kelmosa-cut: %s: warning: %s\n", name.c_str(), reason.c_str());
}

std::string failure_line(const Failure& failure) {
    return "kelmosa-cut: " + failure.name + ": " + failure.what();
}
