// A save loop killed at many moments: the saved file is always the old bytes or the
// new bytes whole, and nothing else is left in its folder. And a batch of derived
// files killed the same way, on a file system without unnamed files: each file old
// or new, and the temporaries a kill leaves are gone after the next run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/refused_calls.h"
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

// Starts `argv` in the folder, lets `after_ns` pass (-1: lets it end), and kills it;
// its status. With `unnamed_files` false it runs where the kernel refuses O_TMPFILE.
int run_and_kill(const std::string& folder, std::vector<std::string> argv, long after_ns, bool unnamed_files = true) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!unnamed_files && !refuse_in_this_process(true)) _exit(77);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        alarm(60);
        std::vector<char*> words;
        for (std::string& word : argv) words.push_back(word.data());
        words.push_back(nullptr);
        execv(words[0], words.data());
        _exit(127);
    }
    if (after_ns >= 0) {
        const timespec pause{after_ns / 1'000'000'000, after_ns % 1'000'000'000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const std::vector<std::string> SAVE_LOOP = {KELMOSA_BINARY, "--headless", "--script", ".script"};

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.insert(entry.path().filename());
    return out;
}

// Only a kill between linking the new file and renaming it over the old one can
// leave something beside it: the new file under a temporary name of its own name,
// which the next save of that name removes.
bool left_temporary(const std::string& name) { return name.rfind(".target.spr.kelmosa-", 0) == 0 && name.size() == 26; }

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
        run_and_kill(dir.path, SAVE_LOOP, i * KILL_STEP_NS);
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

constexpr int BATCH_KILLS = 40;
constexpr long BATCH_KILL_STEP_NS = 3'000'000;  // over about 0.12 s, a run's length
constexpr int CELLS = 80 * 50;                  // 4x4 cells of a 320x200 picture

std::map<std::string, std::vector<std::uint8_t>> files_under(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return out;
}

TEST(SaveKill, ABatchWithoutUnnamedFilesIsOldOrNewFileByFileAndTheNextRunClearsWhatAKillLeft) {
    ScratchDir scratch;
    // on a disk of its own where it can be had: a shared disk's writeback makes a
    // run's length, and so the moments of the kills, vary tenfold
    const std::string folder = scratch.file("disk");
    std::filesystem::create_directory(folder);
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64m");
    }
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("pic.pcx", picture());
    const std::vector<std::uint8_t> old_bytes = {'O', 'L', 'D'};
    const std::vector<std::string> grid = {KELMOSA_CUT_BINARY, "grid", "pic.pcx", "--cell", "4x4", "-o", "t/{i}.raw"};
    // what the batch writes, from a run left to finish
    const int reference = run_and_kill(folder, grid, -1, false);
    if (reference == 77) GTEST_SKIP() << "cannot install a seccomp filter here";
    ASSERT_EQ(reference, 0);
    const auto new_files = files_under(folder + "/t");
    ASSERT_EQ(new_files.size(), static_cast<std::size_t>(CELLS));

    for (const bool sync : {false, true}) {
        std::vector<std::string> command = grid;
        if (sync) command.insert(command.begin() + 1, "--sync");
        int left_over = 0;
        int partly_written = 0;
        std::set<std::string> temporaries;  // left by earlier kills, until a run writes their names again
        for (int i = 0; i < BATCH_KILLS; ++i) {
            for (const auto& [name, bytes] : new_files) write("t/" + name, old_bytes);
            run_and_kill(folder, command, (i + 1) * BATCH_KILL_STEP_NS, false);
            int old_seen = 0;
            std::set<std::string> now;
            for (const auto& [name, bytes] : files_under(folder + "/t")) {
                const auto made = new_files.find(name);
                if (made == new_files.end()) {
                    // a temporary of one of the outputs, and nothing else
                    ASSERT_EQ(name.find(".kelmosa-"), name.size() - 15) << name;
                    ASSERT_TRUE(new_files.contains(name.substr(1, name.size() - 16))) << name;
                    now.insert(name);
                    continue;
                }
                ASSERT_TRUE(bytes == old_bytes || bytes == made->second) << "kill " << i << ": " << name;
                old_seen += bytes == old_bytes;
            }
            // one output is being made at a time, so a kill leaves one temporary at most
            std::set<std::string> new_ones = now;
            std::erase_if(new_ones, [&](const std::string& name) { return temporaries.contains(name); });
            ASSERT_LE(new_ones.size(), 1u) << "kill " << i;
            left_over += static_cast<int>(new_ones.size());
            temporaries = std::move(now);
            partly_written += old_seen > 0 && old_seen < CELLS;
        }
        ASSERT_EQ(run_and_kill(folder, command, -1, false), 0);
        EXPECT_EQ(files_under(folder + "/t"), new_files) << "the next run leaves no temporary" << (sync ? ", --sync" : "");
        RecordProperty(sync ? "sync_temporaries_left_by_kills" : "temporaries_left_by_kills", left_over);
        RecordProperty(sync ? "sync_kills_mid_way" : "kills_mid_way", partly_written);
    }
    umount2(folder.c_str(), MNT_DETACH);
}
}  // namespace
