/*
 * Runs the program once on scripted input, then checks its exit status, event log and printed
 * output.
 */
#include <gtest/gtest.h>

#include "support/run_binary.h"

TEST(Lifecycle, EndsInTextModeWithTheBanner) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, std::string(SKIP_TITLE) + QUIT);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> events = run.events();
    // Stops the test here on an empty log, since front() below needs an element.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "mode 13h");
    EXPECT_NE(std::find(events.begin(), events.end(), "mode 03h"), events.end());
    EXPECT_NE(run.out.find("Thanks for using!!"), std::string::npos);
}
