/*
 * Turns reasons into the cutter's one-line reports; a warning either prints and lets the run
 * continue or throws.
 */
#include "cut/failure.h"

#include <cstdio>

void warn(bool strict, const std::string& name, const std::string& reason) {
    if (strict) throw Failure(name, reason + " (an error with --strict)");
    std::fprintf(stderr, "kelmosa-cut: %s: warning: %s\n", name.c_str(), reason.c_str());
}

std::string failure_line(const Failure& failure) {
    return "kelmosa-cut: " + failure.name + ": " + failure.what();
}
