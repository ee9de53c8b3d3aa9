// The clock's short time points (a count of a counted wait, a turn of a key-waiting
// loop) stop exactly where the whole clock machinery would: at each refresh, at the
// host's deadlines, and at the first one after a key byte arrives.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "platform/services.h"
#include "support/test_host.h"

namespace {
std::vector<MachineTime> interrupts;

void recording_handler() {
    interrupts.push_back(machine_now());
    read_port(0x60);
    write_port(0x20, 0x20);
}

struct ShortPointCase {
    const char* name;
    void (*point)();
    MachineTime length;
};
}  // namespace

TEST(Clock, ShortTimePointsStopAtEveryRefreshDeadlineAndKey) {
    const ShortPointCase cases[] = {
        {"count_point", count_point, COUNT_TIME},
        {"poll_point", poll_point, POLL_TIME},
    };
    for (const ShortPointCase& c : cases) {
        TestHost host;
        interrupts.clear();
        set_interrupt_vector(9, recording_handler);
        // Keys at times that fall between two points, and one on a refresh.
        const std::vector<MachineTime> posted = {7 * MS + 1, 300 * MS + 999, refresh_time(40)};
        for (const MachineTime t : posted) host.post_at(t, {0x1C});
        while (machine_now() < SECOND) c.point();
        ASSERT_EQ(interrupts.size(), posted.size()) << c.name;
        for (std::size_t i = 0; i < posted.size(); ++i) {
            // The host's deadline stops time at the key: it is handled then, not at
            // the next point.
            EXPECT_EQ(interrupts[i], posted[i]) << c.name << ", key " << i;
        }
        EXPECT_EQ(machine_now() % c.length, 0) << c.name << ": the points go on from where they were";
        // The refresh at 1 s shows the screen as it stands at the next point.
        EXPECT_EQ(host.refreshes, REFRESH_HZ - 1) << c.name;
        c.point();
        EXPECT_EQ(host.refreshes, REFRESH_HZ) << c.name << ": every refresh of the second is shown";
    }
}

TEST(Clock, AKeyQueuedWhileInterruptsAreOffWaitsForTheNextPoint) {
    TestHost host;
    interrupts.clear();
    set_interrupt_vector(9, recording_handler);
    host.post_at(5 * MS, {0x1C});
    disable_interrupts();
    while (machine_now() < 6 * MS) count_point();
    EXPECT_TRUE(interrupts.empty());
    enable_interrupts();
    count_point();
    EXPECT_EQ(interrupts, (std::vector<MachineTime>{6 * MS + COUNT_TIME}));
}
