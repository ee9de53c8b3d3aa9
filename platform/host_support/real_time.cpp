#include "platform/host_support/real_time.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
constexpr int MAX_SHOTS = 999;
}  // namespace

std::int64_t WallClockAnchor::due(MachineTime now, std::int64_t wall) {
    if (!anchored_) {
        anchored_ = true;
        anchor_ = wall - now;
    }
    // when late by more, this time point is still due at once; the next are from now
    const std::int64_t due = anchor_ + now;
    if (wall - due > MAX_LAG) anchor_ = wall - now;
    return due;
}

std::string free_shot_name() {
    for (int n = 1; n <= MAX_SHOTS; ++n) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "kelmosa-%03d.png", n);
        std::error_code ignored;
        if (!std::filesystem::exists(candidate, ignored)) return candidate;
    }
    return {};
}
