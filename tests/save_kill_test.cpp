// A save loop killed at many moments: the saved file is always the old bytes or the
// new bytes whole, and nothing else is left in its folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/run_binary.h"

namespace {
constexpr int KILLS = 120;
constexpr long KILL_STEP_NS = 700'000;  // kills spread over the run, 0.7 ms apart
constexpr int SAVES = 10;

std::string save_loop_script() {
    std::string s = std::string(SKIP_TITLE) + "down Esc\nwait 2 frames\nup Esc\nwait 2 frames\n" +
                    "tap L\nwait 100\ntype pic.pcx\\n\nwait 100\n" +
                    "tap Space\nwait 2 frames\ndown Right\ndown Down\nwait 20 frames\nup Right\nup Down\n" +
                    "wait 2 frames\ntap Space\nwait 2 frames\ndown S\nwait 100\nup S\ntype target.spr\\n\nwait 1000\n";
    for (int i = 1; i < SAVES; ++i) s += "tap S\nwait 100\ntype target.spr\\n\nwait 1000\n";
    return s + "down Esc\nwait 3 frames\nup Esc\nwait 2 frames\n" + QUIT;
}

std::vector<std::uint8_t> picture() {
    std::vector<std::uint8_t> pixels(320 * 200);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(1 + i % 253);
    std::vector<std::uint8_t> rgb(768, 0x80);
    return art::pcx_file(320, 200, pixels.data(), rgb.data());
}

// Starts the binary on the folder's script, lets `after_ns` pass, and kills it.
void run_and_kill(const ScratchDir& dir, long after_ns) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        alarm(60);
        execl(KELMOSA_BINARY, KELMOSA_BINARY, "--headless", "--script", ".script", static_cast<char*>(nullptr));
        _exit(127);
    }
    const timespec pause{after_ns / 1'000'000'000, after_ns % 1'000'000'000};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.insert(entry.path().filename());
    return out;
}

// Only a kill between linking the new file and renaming it over the old one can
// leave something beside it: the new file under a short temporary name, which the
// next save into the folder removes.
bool left_temporary(const std::string& name) { return name.size() == 16 && name.rfind(".kelmosa-", 0) == 0; }

TEST(SaveKill, TheFileIsOldOrNewWholeAndNothingIsLeftBeside) {
    ScratchDir dir;
    dir.write("pic.pcx", picture());
    dir.write_text(".script", save_loop_script());
    const std::vector<std::uint8_t> old_bytes = {'O', 'L', 'D'};

    // what the loop's saves write, from a run left to finish
    dir.write("target.spr", old_bytes);
    ASSERT_EQ(run_kelmosa_args(dir, {"--headless", "--script", ".script"}).status, 0);
    const std::vector<std::uint8_t> new_bytes = dir.read("target.spr");
    ASSERT_GT(new_bytes.size(), 4u);
    const std::set<std::string> names = {".script", ".stdout", ".stderr", "pic.pcx", "target.spr"};

    int old_seen = 0;
    int new_seen = 0;
    int left_over = 0;
    for (int i = 0; i < KILLS; ++i) {
        dir.write("target.spr", old_bytes);
        run_and_kill(dir, i * KILL_STEP_NS);
        const std::vector<std::uint8_t> got = dir.read("target.spr");
        ASSERT_TRUE(got == old_bytes || got == new_bytes) << "kill " << i << ": " << got.size() << " bytes";
        std::set<std::string> found = names_in(dir.path);
        left_over += static_cast<int>(std::erase_if(found, left_temporary));
        ASSERT_EQ(found, names) << "kill " << i;
        (got == old_bytes ? old_seen : new_seen)++;
    }
    ASSERT_EQ(run_kelmosa_args(dir, {"--headless", "--script", ".script"}).status, 0);
    EXPECT_EQ(names_in(dir.path), names) << "a save leaves the folder clean";
    EXPECT_EQ(dir.read("target.spr"), new_bytes);
    RecordProperty("old_seen", old_seen);
    RecordProperty("new_seen", new_seen);
    RecordProperty("temporaries_left_by_kills", left_over);
}
}  // namespace
