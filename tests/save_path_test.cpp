// One save, called in-process: what reaches the disk, and what a failed save leaves.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/box_mode.h"
#include "app/cursor.h"
#include "app/lifecycle.h"
#include "app/save_mode.h"
#include "app/wait_counter.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "platform/headless/script.h"
#include "platform/services.h"
#include "support/program_state.h"
#include "support/run_binary.h"
#include "support/test_host.h"

namespace {
// The event a completed save logs, counted once after a good save and not at all after a failed
// one. The comparison is on the whole string.
const std::string SAVED = "text 6 24 \"Save successful~! UHAHAHA...\"";

// Turns a file name into key bytes through the script parser, so the tests type as a script does.
// For "k.spr" the line parsed is "type k.spr\n" with a backslash and an n, which stand for the
// Enter key, and the real newline after them ends the command.
std::vector<std::uint8_t> typed(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(parse_script("type " + text + "\\n\n", commands, error)) << error;
    return commands.at(0).bytes;
}

class SavePath : public ::testing::Test {
protected:
    // The buffers must exist before picture_buffer is filled. Pixels run from 1 to 251 and are
    // never 0. The cursor counts from 1, so (11, 21) puts the box's corner at column 10, row 20,
    // where box_file reads it.
    void SetUp() override {
        set_video_mode(MODE_13H);
        allocate_buffers();
        install_keyboard();
        for (int i = 0; i < FRAME_BYTES; ++i) picture_buffer[i] = static_cast<std::uint8_t>(1 + i % 251);
        cursor_x = 11;
        cursor_y = 21;
        selection = {};
        selection.box_w = 40;
        selection.box_h = 40;
    }

    void TearDown() override {
        remove_keyboard();
        free_buffers();
        reset_program_state();
    }

    // The name is posted before the call because save_cutout returns only when the save is over.
    // It falls due one MS later on the machine's clock, while the save is running.
    void save_as(const std::string& name) {
        host.post_at(machine_now() + MS, typed(name));
        save_cutout();
    }

    // The file a good save must write: width and height as words, low byte first, then the box row
    // by row, 4 + 40 * 40 = 1604 bytes.
    std::vector<std::uint8_t> box_file() const {
        std::vector<std::uint8_t> out = {40, 0, 40, 0};
        for (int r = 20; r < 60; ++r) {
            for (int c = 10; c < 50; ++c) out.push_back(picture_buffer[r * FRAME_WIDTH + c]);
        }
        return out;
    }

    // Counts the entries of the scratch folder, so a result of 1 shows that a save left no second
    // file beside the target.
    std::size_t files_in_dir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path),
                                                      std::filesystem::directory_iterator()));
    }

    // Both members are built before SetUp and destroyed after TearDown, so the host is there for
    // the whole of each test.
    TestHost host;
    ScratchDir dir;
};

TEST_F(SavePath, AGoodSaveReplacesAnEarlierFileAndWaitsItsCount) {
    // a long name, to show names have no length limit of their own
    const std::string name = dir.file(std::string(150, 'n') + ".spr");
    dir.write(std::string(150, 'n') + ".spr", {'O', 'L', 'D'});
    save_as(name);
    EXPECT_EQ(dir.read(std::string(150, 'n') + ".spr"), box_file());
    EXPECT_EQ(files_in_dir(), 1u);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "tone 2000"), 1);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), SAVED), 1);
    EXPECT_EQ(wait_counter, 115000);
    EXPECT_EQ(cutout, nullptr);
}

// A write that fails for root too: the file-size limit cuts the file short.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with an error; by default the signal
    // would end the test process. Only the soft limit is lowered, so it can be raised again
    // without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // The limit goes back first, so the signal stays ignored for as long as the low limit holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(SavePath, ASaveCutShortLeavesTheEarlierFileAndReportsFailure) {
    dir.write("old.spr", {'O', 'L', 'D'});
    wait_counter = 7;
    {
        // The limit covers the whole process, so this scope ends right after the save, before the
        // checks run.
        const FileSizeLimit limit(1000);  // the file needs 4 + 1600 bytes
        save_as(dir.file("old.spr"));
    }
    EXPECT_EQ(dir.read("old.spr"), (std::vector<std::uint8_t>{'O', 'L', 'D'}));
    EXPECT_EQ(files_in_dir(), 1u);  // nothing half-written left beside it
    // Creating the file succeeds and is logged as such; the failure comes later, in the writing.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "create " + dir.file("old.spr") + " ok"), 1);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "tone 1000"), 1);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "tone 2000"), 0);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), SAVED), 0);
    EXPECT_EQ(wait_counter, 7);  // no counted wait
    EXPECT_EQ(cutout, nullptr);
}

TEST_F(SavePath, EndsWithTheKeyboardBackAndBothTablesClear) {
    pressed[0x26] = 1;  // an L latched before the save is dropped
    held[0x1F] = 1;
    save_as(dir.file("k.spr"));
    // SetUp installed this handler, and it must be the one in place again once the name has been
    // typed.
    EXPECT_EQ(get_interrupt_vector(9), &keyboard_isr);
    for (int code = 0; code < 128; ++code) {
        ASSERT_EQ(held[code], 0) << code;
        ASSERT_EQ(pressed[code], 0) << code;
    }
}
}  // namespace
