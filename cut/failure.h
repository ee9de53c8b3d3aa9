// How the cutter reports: one line per error, "kelmosa-cut: NAME: reason", and
// warnings that --strict turns into errors.
#pragma once

#include <stdexcept>
#include <string>

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Thrown wherever a command cannot go on; `name` is the file, option or cut-list
// line the reason is about.
struct Failure : std::runtime_error {
    Failure(std::string name_, const std::string& reason, int status_ = EXIT_FAILED)
        : std::runtime_error(reason), name(std::move(name_)), status(status_) {}
    std::string name;
    int status;
};

// Prints "kelmosa-cut: NAME: warning: reason" on standard error, or, when `strict`
// (--strict), throws it as a Failure.
void warn(bool strict, const std::string& name, const std::string& reason);

// The line printed for a failure.
std::string failure_line(const Failure& failure);
