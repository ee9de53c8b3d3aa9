// What the window and the browser share in real time: when machine time is due on
// the wall clock, and the name a shot takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host_support/real_time.h"
#include "support/scratch_dir.h"

namespace {
constexpr std::int64_t START = 5'000'000'000;  // any wall time: the anchor is relative

// Each step: machine time, the wall clock at the call, and when it is due.
TEST(WallClockAnchor, KeepsTimeAndStartsAgainAfterAStall) {
    struct Step {
        const char* name;
        MachineTime now;
        std::int64_t wall;
        std::int64_t due;
    };
    const Step steps[] = {
        {"the first call anchors machine time 0 to the wall", 2 * MS, START, START},
        {"early: due later", 12 * MS, START + 3 * MS, START + 10 * MS},
        {"late by less than the lag: still due on the old anchor", 20 * MS, START + 18 * MS + 99 * MS,
         START + 18 * MS},
        {"late by more: due now, and the time from here on", 30 * MS, START + 300 * MS, START + 28 * MS},
        {"after the stall, on the new anchor", 40 * MS, START + 301 * MS, START + 310 * MS},
    };
    WallClockAnchor clock;
    for (const Step& s : steps) EXPECT_EQ(clock.due(s.now, s.wall), s.due) << s.name;
}

// The names taken, and the name the next shot gets.
TEST(ShotName, TheFirstFreeOfTheNumberedNames) {
    ScratchDir dir;
    CurrentFolder here(dir.path);
    EXPECT_EQ(free_shot_name(), "kelmosa-001.png") << "an empty folder";
    dir.write_text("kelmosa-001.png", "");
    std::filesystem::create_directory(dir.file("kelmosa-002.png"));
    dir.write_text("kelmosa-4.png", "");  // not one of the names
    EXPECT_EQ(free_shot_name(), "kelmosa-003.png") << "a file and a folder of the names";
    for (int n = 3; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "kelmosa-%03d.png", n);
        dir.write_text(name, "");
    }
    EXPECT_EQ(free_shot_name(), "") << "all 999 taken";
}
}  // namespace
