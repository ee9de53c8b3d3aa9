// The headless host's contract: the command line, the script, the trace, the
// exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/frame.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/run_binary.h"

namespace {
struct ScriptCase {
    const char* name;
    const char* line;
    std::vector<std::uint8_t> bytes;
};

class ScriptKeys : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptKeys, BecomeScanCodeBytes) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parse_script(GetParam().line, commands, error)) << error;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, ScriptCommand::keys);
    EXPECT_EQ(commands[0].bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptKeys,
    ::testing::Values(ScriptCase{"tap_enter", "tap Enter", {0x1C, 0x9C}},
                      ScriptCase{"down_grey_up", "down Up", {0xE0, 0x48}},
                      ScriptCase{"up_grey_up", "up Up", {0xE0, 0xC8}},
                      ScriptCase{"keypad_left", "down KeypadLeft", {0x4B}},
                      ScriptCase{"keypad_enter", "tap KeypadEnter", {0xE0, 0x1C, 0xE0, 0x9C}},
                      ScriptCase{"right_alt", "down RightAlt", {0xE0, 0x38}},
                      ScriptCase{"letter", "down S", {0x1F}},
                      ScriptCase{"digit", "tap 0", {0x0B, 0x8B}},
                      ScriptCase{"function_key", "tap F12", {0x58, 0xD8}},
                      ScriptCase{"type_with_shift", "type aB", {0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA}},
                      ScriptCase{"type_enter_and_backslash", "type \\n\\\\", {0x1C, 0x9C, 0x2B, 0xAB}},
                      // * is Shift+8, not the keypad's; / the main block's, not the grey one
                      ScriptCase{"type_takes_the_main_block", "type */", {0x2A, 0x09, 0x89, 0xAA, 0x35, 0xB5}},
                      ScriptCase{"type_keeps_spaces", "type a b", {0x1E, 0x9E, 0x39, 0xB9, 0x30, 0xB0}},
                      // only a line that starts with # is a comment: here it is typed
                      ScriptCase{"type_types_a_hash", "type a #", {0x1E, 0x9E, 0x39, 0xB9, 0x2A, 0x04, 0x84, 0xAA}}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

TEST(Script, CommentsBlankLinesAndWaits) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parse_script("# a comment\n\nwait 250\n  # an indented one\nwait 3 frames\nshot a.png\n", commands, error));
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, ScriptCommand::wait_ms);
    EXPECT_EQ(commands[0].amount, 250);
    EXPECT_EQ(commands[1].kind, ScriptCommand::wait_frames);
    EXPECT_EQ(commands[1].amount, 3);
    EXPECT_EQ(commands[2].file, "a.png");
}

struct BadScript {
    const char* name;
    const char* script;
    const char* where;
};

class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, AreRefusedBeforeAnythingRunsWithTheLineNumber) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, GetParam().script);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().where), std::string::npos) << run.err;
    EXPECT_TRUE(run.trace.empty());  // nothing ran
    EXPECT_TRUE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScripts,
    ::testing::Values(BadScript{"unknown_command", "wait 5\njump 3\n", "line 2"},
                      BadScript{"unknown_key", "# keys\ntap Enter\n\ndown Hyper\n", "line 4"},
                      BadScript{"bad_wait", "wait soon\n", "line 1"},
                      BadScript{"untypable", "type caf\xC3\xA9\n", "line 1"},
                      // a # after a command is not a comment
                      BadScript{"hash_after_a_command", "# go on\ntap Enter # go\n", "line 2: unknown key 'Enter # go'"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return info.param.name; });

TEST(CommandLine, UnknownOptionsAndBadValuesExit2WithTheUsage) {
    ScratchDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frobnicate"}, {"--volume", "200"}, {"--scale", "x"},
          {"--scaling", "bilinear"}, {"--headless"}, {"--script", "a"}, {"--headless", "--script", "a", "--mute"},
          {"--scale=x"}, {"--mute=1"}, {"--frobnicate=1"}, {"--volume="}}) {
        const RunResult run = run_kelmosa_args(dir, args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err.find("usage: kelmosa"), std::string::npos) << args[0];
    }
    const RunResult help = run_kelmosa_args(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    const RunResult version = run_kelmosa_args(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("kelmosa"), std::string::npos);
}

// Each fault is one line naming it, above the usage; an option's value is the next
// word whatever it looks like, or what follows its equals sign, even nothing.
TEST(CommandLine, EachFaultIsOneLineNamingIt) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--frobnicate=1"}, "unknown option '--frobnicate=1'"},
        {{"picture.pcx"}, "unknown option 'picture.pcx'"},
        {{"--"}, "unknown option '--'"},
        {{"--volume"}, "--volume needs a value"},
        {{"--volume", "-5"}, "--volume takes a whole number from 0 to 100, not '-5'"},
        {{"--volume="}, "--volume takes a whole number from 0 to 100, not ''"},
        {{"--scale", "3", "--scale=17"}, "--scale takes a whole number from 1 to 16, not '17'"},
        {{"--volume", "200", "--scale", "x"}, "--volume takes a whole number from 0 to 100, not '200'"},
        {{"--scaling=Sharp"}, "--scaling takes sharp, nearest or integer, not 'Sharp'"},
        {{"--mute="}, "--mute takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--dir=", "--mute"}, "--dir takes a folder, not an empty name"},
        {{"--dir", "--mute"}, "cannot work in --mute: No such file or directory"},
        {{"--headless", "--script="}, "--headless needs --script FILE"},
        {{"--trace", "t"}, "--script and --trace go with --headless"},
        {{"--headless", "--script", "a", "--scale=2"}, "window options do not go with --headless"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const RunResult run = run_kelmosa_args(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kelmosa: " + c.line);
    }
}

TEST(CommandLine, OptionsTakeTheirValueAfterAnEqualsSignToo) {
    ScratchDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scale=2", "--help"}, {"--volume=30", "--scaling=integer", "--help"}}) {
        EXPECT_EQ(run_kelmosa_args(dir, args).status, 0) << args[0];
    }
    dir.write_text("quit.script", std::string(SKIP_TITLE) + QUIT);
    const RunResult run = run_kelmosa_args(dir, {"--headless", "--script=quit.script"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A window that cannot be had is a failure at run time, not a usage error: the
// message names the display tried.
TEST(CommandLine, NoDisplayExits1NamingTheDisplay) {
    ScratchDir dir;
    const RunResult none = run_kelmosa_args(dir, {"--mute"}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("kelmosa: cannot open a window: no display"), std::string::npos) << none.err;
    const RunResult gone = run_kelmosa_args(dir, {"--mute"}, {"DISPLAY=:64999", "WAYLAND_DISPLAY="});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("(DISPLAY=:64999)"), std::string::npos) << gone.err;
    EXPECT_EQ(gone.err.find("usage"), std::string::npos) << gone.err;
}

// A whole run, from the title to Alt+X: what the trace says and what the terminal shows.
TEST(Trace, RunsFromMode13hToMode03hWithTheBannerOnStandardOutput) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, std::string(SKIP_TITLE) + QUIT);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> events = run.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "mode 13h");
    const auto text_mode = std::find(events.begin(), events.end(), "mode 03h");
    ASSERT_NE(text_mode, events.end());
    // after the switch back, only the banner's four prints
    EXPECT_EQ(events.end() - text_mode, 5);
    // text mode's prints reach standard output as they are made, and nothing else does
    const std::string rule = "=============================== KELMOSA ==============================";
    const std::string pad(30, ' ');
    EXPECT_EQ(run.out, "\n" + rule + "\n\n" + pad + "Thanks for using!!\n\n" + pad +
                           "In 9, August, 1994\n\n" + rule + "\n");
    // every line is a whole millisecond, a space and an event, in time order
    long previous = 0;
    for (const std::string& line : run.trace) {
        const long ms = std::stol(line.substr(0, line.find(' ')));
        EXPECT_GE(ms, previous) << line;
        previous = ms;
    }
}

TEST(Headless, AScriptThatEndsBeforeTheProgramExits3) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, std::string(SKIP_TITLE) + "wait 100\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("script ended but the program is still running"), std::string::npos);
    // 60 s of machine time after the last command ends at 3600 ms, and not a moment of
    // wall-clock sleep; point mode presents a frame at every refresh up to then
    ASSERT_FALSE(run.trace.empty());
    const long last = std::stol(run.trace.back());
    EXPECT_GE(last, 3600 + 60000 - 15);
    EXPECT_LE(last, 3600 + 60000);
}

// `wait N frames` ends at the refresh that first shows the N-th frame; with no
// frames it gives up after 10 s.
TEST(Headless, WaitForFramesFollowsTheFramesPresented) {
    ScratchDir dir;
    dir.write_text("s", "wait 3 frames\nshot " + dir.file("a.png") + "\nwait 1 frames\nshot " + dir.file("b.png") +
                           "\nwait 1000000\n");
    std::string error;
    std::unique_ptr<Host> host = make_headless_host({dir.file("s"), dir.file("t")}, error);
    ASSERT_NE(host, nullptr) << error;
    machine_attach(host.get());
    machine_reset();
    std::vector<std::uint8_t> frame(FRAME_BYTES, 0);
    for (int n = 1; n <= 3; ++n) {
        std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(n));
        copy_frame(screen, frame.data());
    }
    EXPECT_FALSE(dir.exists("a.png"));
    poll_point();
    for (int i = 0; i < 20; ++i) poll_point();  // the refresh after frame 3
    EXPECT_TRUE(dir.exists("a.png"));
    EXPECT_FALSE(dir.exists("b.png"));
    for (int i = 0; i < 10001; ++i) poll_point();  // no frame comes: 10 s later it goes on
    EXPECT_TRUE(dir.exists("b.png"));
    machine_attach(nullptr);
    host.reset();
    const std::vector<std::uint8_t> trace = dir.read("t");
    const std::string text(trace.begin(), trace.end());
    EXPECT_NE(text.find(" frame 3\n"), std::string::npos);
}
}  // namespace
