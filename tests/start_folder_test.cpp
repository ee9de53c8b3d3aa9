// The folder KELMOSA works in: --dir and --pictures-folder move it, and the files the
// command line names stay where they were typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/twin_run.h"

namespace {
namespace fs = std::filesystem;

// A 1x1 box at the cursor, saved under `name`.
std::string save_script(const std::string& name) {
    // The save names carry a doubled backslash before the n, so the script receives a backslash
    // and an n as part of the typed text, while the single \n ends a script line. Both taps of
    // Space fall at the same cursor place, which keeps the box at one pixel.
    return std::string(SKIP_TITLE) + "tap Space\nwait 3 frames\ntap Space\nwait 3 frames\n" +
           "down S\nwait 100\nup S\ntype " + name + "\\n\nwait 1000\n" + "down Esc\nwait 100\nup Esc\nwait 100\n" +
           QUIT;
}

// The typed save name is relative, so the folder the file lands in shows which folder the program
// was working in when it saved.
TEST(StartFolder, DirMovesReadsAndSavesButNotTheScriptOrTrace) {
    ScratchDir dir;
    fs::create_directories(dir.file("work"));
    dir.write_text("work/kelmosa.vek", "not a picture, but found");
    const RunResult run = run_kelmosa(dir, save_script("cut.spr"), {"--dir", "work"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("work/cut.spr"));
    EXPECT_FALSE(dir.exists("cut.spr"));
    // the trace went where it was named, and the title's picture came from work/
    const std::vector<std::string> events = run.events();
    // The events hold the bare names, without work/ in front, so this also checks that the folder
    // itself moved rather than a prefix being put on each name.
    EXPECT_NE(std::find(events.begin(), events.end(), "open kelmosa.vek ok"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "create cut.spr ok"), events.end());
}

TEST(StartFolder, PicturesFolderFromUserDirsOrHome) {
    const NoWindowsTwin windows_finds_pictures_its_own_way;
    ScratchDir dir;
    fs::create_directories(dir.file("home/Bilder"));
    fs::create_directories(dir.file("config"));
    // $HOME stands in the file as plain text, so the program has to fill it in from the HOME of
    // env before the save can land in home/Bilder.
    dir.write_text("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const std::vector<std::string> env = {"HOME=" + dir.file("home"), "XDG_CONFIG_HOME=" + dir.file("config")};
    RunResult run = run_kelmosa(dir, save_script("a.spr"), {"--pictures-folder"}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("home/Bilder/a.spr"));

    // a pictures folder that does not exist: home
    fs::remove_all(dir.file("home/Bilder"));
    // The config still names the removed folder, so this run gets past reading user-dirs.dirs and
    // needs the fallback.
    run = run_kelmosa(dir, save_script("b.spr"), {"--pictures-folder"}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("home/b.spr"));
}

TEST(StartFolder, RefusedFolders) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--dir", "absent"}, "kelmosa: cannot work in absent: No such file or directory\n"},
        {{"--dir", ".script"}, "kelmosa: cannot work in .script: Not a directory\n"},
        {{"--dir", ""}, "kelmosa: --dir takes a folder, not an empty name\n"},
        {{"--dir", ".", "--pictures-folder"}, "kelmosa: --dir and --pictures-folder name two folders; give one\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const RunResult run = run_kelmosa(dir, QUIT, c.args);
        EXPECT_EQ(run.status, 2);
        // Only the start of the error text is compared, so more may follow the message; a shorter
        // text fails, as substr then returns less than the message.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    }
}
}  // namespace
