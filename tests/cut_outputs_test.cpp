// kelmosa-cut's outputs before anything is written: what a write would meet is
// checked for every line of a cut list, one file is one output however it is
// spelled, and the words of what is refused.
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/run_binary.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Contents planted in a file that exists before a run, so that a test can tell a kept file from
// one written over.
const Bytes OLD = {'o', 'l', 'd'};

// The sheet is 2x2 with indices 1 to 4, one of its own for each pixel. The palette bytes count
// upwards and wrap at 256, so entry 0 is 0,1,2 and entry 85 is 255,0,1.
void write_sheet(const ScratchDir& dir, const std::string& name) {
    const Bytes pixels = {1, 2, 3, 4};
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i);
    dir.write(name, art::pcx_file(2, 2, pixels.data(), rgb.data()));
}

// Every path below the folder, relative to it. Folders are listed as well as files, so a folder
// made by a run that should make nothing shows up in a comparison even when it is empty.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // The captured streams of a run lie in the scratch folder itself, and would otherwise
        // count as something the run wrote.
        if (name != ".stdout" && name != ".stderr") names.insert(name);
    }
    return names;
}

// Runs the cutter as nobody, where root would pass every check of rights.
RunResult run_as_nobody(const ScratchDir& dir, const std::vector<std::string>& args) {
    // Looked up before the fork, so that a system without this user gets an empty result back and
    // no child is started.
    const passwd* user = getpwnam("nobody");
    RunResult result;
    if (user == nullptr) return result;
    // Rights given up cannot be had back, so only a child gives them up; the test itself stays
    // root for the cases that follow.
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: once setuid has dropped root, the process may no longer change its
        // groups. Status 125 marks a child that could not drop its rights, which no case here
        // expects from the cutter.
        if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) _exit(125);
        // _exit leaves without running the exit handlers or flushing the stream buffers that the
        // child copied from the test process. Only the status gets through this way.
        _exit(run_cutter(dir, args).status);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    // A child ended by a signal is told as 128 plus the signal's number, as shells do, so it
    // cannot pass for the status 1 a case expects.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // The result that run_cutter filled in was lost with the child's memory, so both texts are
    // read again from the files the run left in the folder.
    const Bytes out = dir.read(".stdout"), err = dir.read(".stderr");
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

// ---- --check meets what the write would ----

struct CheckCase {
    const char* name;
    // Puts in place what the second line's output will run into; it is empty where the path alone
    // is enough.
    std::function<void(const ScratchDir&)> make;
    std::string output;   // the second line's output; the first and third are fine
    std::string message;  // after "kelmosa-cut: l.txt:2: "
    // Set where the refusal comes from the rights of a folder, which do not hold root back.
    bool as_nobody = false;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, FailsAtItsListLineAndMakesNothing) {
    const CheckCase& c = GetParam();
    ScratchDir dir;
    write_sheet(dir, "s.pcx");
    c.make(dir);
    // The folder "new" does not exist yet: making it early would show in the names, and one case
    // uses this output, new/a.spr, as if it were a folder.
    dir.write_text("l.txt", "cut s.pcx --rect 1x1+0+0 -o new/a.spr\n"
                            "cut s.pcx --rect 1x1+0+0 -o \"" + c.output + "\"\n"
                            "cut s.pcx --rect 1x1+0+0 -o c.spr\n");
    if (c.as_nobody) {
        // Changing to another user takes root, so elsewhere the case is skipped and not failed.
        if (getuid() != 0 || getpwnam("nobody") == nullptr) GTEST_SKIP() << "needs root, to run as nobody";
        // The child must be able to enter the folder, read the list and the sheet, and write its
        // captured streams. The "ro" folder is not opened up, so it alone stands in the way.
        fs::permissions(dir.path, fs::perms::all);
        fs::permissions(dir.file("l.txt"), fs::perms::all);
        fs::permissions(dir.file("s.pcx"), fs::perms::all);
    }
    // Taken after the case has made its files, so that only what the cutter adds or removes
    // counts.
    const std::set<std::string> before = names_in(dir.path);
    // The check goes first and must write nothing, so the real run meets the same folder and has
    // to fail with the same line.
    for (const bool check : {true, false}) {
        std::vector<std::string> args = {"run", "l.txt"};
        if (check) args.push_back("--check");
        const RunResult run = c.as_nobody ? run_as_nobody(dir, args) : run_cutter(dir, args);
        EXPECT_EQ(run.status, 1) << (check ? "--check" : "run");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kelmosa-cut: l.txt:2: " + c.output + ": " + c.message + "\n") << (check ? "--check" : "run");
        EXPECT_EQ(names_in(dir.path), before) << (check ? "--check" : "run");
    }
}

// Twenty names of 250 bytes with their slashes, and 5 bytes more, make 5025 bytes: past the 4095
// of a whole path, while each name stays within its own 255. Only the limit on the path can refuse
// it.
std::string long_path() {
    std::string path;
    for (int k = 0; k < 20; ++k) path += std::string(250, 'd') + "/";
    return path + "x.spr";
}

// The long name is 300 letters and ".spr", 304 bytes against the 255 allowed, in a path still far
// below the limit on whole paths, so these two limits are met one at a time.
INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    ::testing::Values(
        CheckCase{"path_through_a_file", [](const ScratchDir&) {}, "s.pcx/x.spr",
                  "\"s.pcx\" in its path is a file, not a folder"},
        CheckCase{"read_only_folder", [](const ScratchDir& d) { fs::create_directory(d.file("ro")); }, "ro/x.spr",
                  "cannot write into its folder \"ro\": Permission denied", true},
        CheckCase{"name_too_long", [](const ScratchDir&) {}, std::string(300, 'n') + ".spr",
                  "a name in its path is longer than the 255 bytes the file system takes"},
        CheckCase{"path_too_long", [](const ScratchDir&) {}, long_path(),
                  "its path is longer than the 4095 bytes the file system takes"},
        CheckCase{"a_folder_another_output_writes", [](const ScratchDir&) {}, "new/a.spr/x.spr",
                  "its folder would be the file of another output (\"new/a.spr\")"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// ---- one file, one output ----

TEST(OneFile, TwoNamesOfOneFileAreRefusedAndTheFileKeptAsItWas) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx");
    fs::create_directory(dir.file("real"));
    // The target of a symbolic link is read from the folder the link lies in, so the bare "real"
    // is the folder beside it.
    fs::create_directory_symlink("real", dir.file("link"));
    dir.write("real/y.spr", OLD);
    // A hard link is a second name for the same file with no link to follow, so resolving the path
    // does not show that the two are one.
    fs::create_hard_link(dir.file("real/y.spr"), dir.file("hard.spr"));
    struct Pair {
        const char* first;
        const char* second;
    };
    // The pairs are a linked folder, a hard link, a file that does not exist yet and a path with
    // dots in it. For the new file there is nothing on disk to compare, so only its folder can
    // show that both names mean one place.
    for (const Pair& p : {Pair{"real/y.spr", "link/y.spr"}, Pair{"real/y.spr", "hard.spr"},
                          Pair{"real/new.spr", "link/new.spr"}, Pair{"real/y.spr", "real/../link/./y.spr"}}) {
        // The two cuts take different corners of the sheet, pixel 1 and pixel 4, so the later one
        // would replace the earlier one's contents.
        dir.write_text("l.txt", std::string("cut s.pcx --rect 1x1+0+0 -o ") + p.first +
                                    "\ncut s.pcx --rect 1x1+1+1 -o " + p.second + "\n");
        const RunResult run = run_cutter(dir, {"run", "l.txt"});
        EXPECT_EQ(run.status, 1) << p.second;
        // The line at fault is the second, named as it was spelled there; the first output is
        // quoted in its own spelling.
        EXPECT_EQ(run.err, std::string("kelmosa-cut: l.txt:2: ") + p.second + ": two outputs would write one file (also \"" +
                               p.first + "\")\n");
        // All the pairs share one folder, so the file must come through each refusal unchanged for
        // the next pair to mean anything.
        EXPECT_EQ(dir.read("real/y.spr"), OLD);
        EXPECT_FALSE(dir.exists("real/new.spr"));
    }
}

// {name} never climbs out of the output's folder, nor makes one.
TEST(OneFile, TheNameFieldHoldsNoFolder) {
    ScratchDir dir;
    fs::create_directory(dir.file("in"));
    // Without ".pcx" the names are "..", "a\b" and ".". The first and last would mean a folder if
    // put into a path as they are, and the backslash parts folders in an output.
    for (const char* input : {"in/...pcx", "in/a\\b.pcx", "in/..pcx"}) write_sheet(dir, input);
    struct NameCase {
        const char* input;
        const char* output;
    };
    // Dots become underscores, one for one, and of "a\b" only the part after the backslash is
    // kept. A 2x2 cell on the 2x2 sheet gives a single cut, hence 0.spr.
    for (const NameCase& c : {NameCase{"in/...pcx", "out/__/0.spr"}, NameCase{"in/a\\b.pcx", "out/b/0.spr"},
                              NameCase{"in/..pcx", "out/_/0.spr"}}) {
        const RunResult run = run_cutter(dir, {"grid", c.input, "--cell", "2x2", "-o", "out/{name}/{i}.spr"});
        EXPECT_EQ(run.status, 0) << c.input << ": " << run.err;
        EXPECT_TRUE(dir.exists(c.output)) << c.input;
    }
    // This is where "out/../0.spr" would have landed.
    EXPECT_FALSE(dir.exists("0.spr"));
}

// ---- the words of what is refused ----

void make_fifo(const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("o.spr").c_str(), 0644), 0); }

void make_socket(const ScratchDir& d) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts as zeros and one byte is held back from the copy, so the path always ends
    // in a zero. It has to fit into sun_path, as a longer one would be cut short and bind another
    // name.
    d.file("o.spr").copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not remove the name that bind made: the socket stays in the
    // folder for the output to meet.
    close(fd);
}

struct WordsCase {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    // Names the run must add, any folder it makes included. Left empty, the run must leave the
    // folder as it was.
    std::vector<std::string> written = {};
};

void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.name; }

class Words : public ::testing::TestWithParam<WordsCase> {};

// Both streams are compared whole, so a stray warning fails a case as surely as a wrong message.
TEST_P(Words, SayWhatHappened) {
    const WordsCase& c = GetParam();
    ScratchDir dir;
    write_sheet(dir, "s.pcx");
    c.make(dir);
    const std::set<std::string> before = names_in(dir.path);
    const RunResult run = run_cutter(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    std::set<std::string> after = names_in(dir.path);
    // Each expected name is taken out of the later listing, which must then equal the earlier one:
    // a missing file fails here, and an extra one fails below.
    for (const std::string& name : c.written) EXPECT_EQ(after.erase(name), 1u) << name << " is missing";
    EXPECT_EQ(after, before);
}

// What a 2x2 cell on the 2x2 sheet gives: one sprite that covers all of it, in row 0 and column 0.
const char* const JSON_OF_ONE =
    "{\n  \"source\": \"s.pcx\",\n  \"sprites\": [\n"
    "    {\"name\": \"g0.spr\", \"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2, \"row\": 0, \"col\": 0}\n  ]\n}\n";

// A wrong word on the command line ends with 2, while the same kind of mistake inside a cut list
// ends with 1 and names the list and line. A limit that is passed ends with 1 either way. The
// limit on outputs is tried on both sides: the sheet's four 1x1 cells pass with 4 and fail with 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Words,
    ::testing::Values(
        WordsCase{"byte_order_mark_before_the_list",
                  [](const ScratchDir& d) { d.write_text("l.txt", "\xEF\xBB\xBF" "cut s.pcx --rect 1x1+0+0 -o a.spr\n"); },
                  {"run", "l.txt"}, 0, "", "", {"a.spr"}},
        WordsCase{"fifo_as_output", make_fifo, {"cut", "s.pcx", "--rect", "1x1+0+0", "-o", "o.spr"}, 1, "",
                  "kelmosa-cut: o.spr: not a regular file\n"},
        WordsCase{"socket_as_output", make_socket, {"cut", "s.pcx", "--rect", "1x1+0+0", "-o", "o.spr"}, 1, "",
                  "kelmosa-cut: o.spr: not a regular file\n"},
        WordsCase{"folder_as_output", [](const ScratchDir& d) { fs::create_directory(d.file("o.spr")); },
                  {"cut", "s.pcx", "--rect", "1x1+0+0", "-o", "o.spr"}, 1, "", "kelmosa-cut: o.spr: not a regular file\n"},
        WordsCase{"field_wider_than_31", [](const ScratchDir&) {}, {"grid", "s.pcx", "--cell", "1x1", "-o", "{i:40}.spr"},
                  2, "", "kelmosa-cut: {i:40}.spr: a field's width is at most 31, not 40\n"},
        WordsCase{"field_of_31", [](const ScratchDir&) {}, {"grid", "s.pcx", "--cell", "2x2", "-o", "{i:31}.spr"}, 0,
                  "", "", {std::string(31, '0') + ".spr"}},
        WordsCase{"backslash_in_a_list_parts_folders",
                  [](const ScratchDir& d) { d.write_text("l.txt", "cut s.pcx --rect 1x1+0+0 -o tiles\\a.spr\n"); },
                  {"run", "l.txt"}, 0, "", "", {"tiles", "tiles/a.spr"}},
        WordsCase{"json_to_standard_output_only_after_every_line",
                  [](const ScratchDir& d) {
                      // The first line is sound and asks for its JSON on standard output. The
                      // second fails, so nothing may be printed and g0.spr may not be written.
                      d.write_text("l.txt", "grid s.pcx --cell 2x2 -o g{i}.spr --json -\ncut s.pcx --box 1 -o b.spr\n");
                  },
                  {"run", "l.txt"}, 1, "", "kelmosa-cut: l.txt:2: --box: expected X1,Y1,X2,Y2, not \"1\"\n"},
        WordsCase{"json_to_standard_output_once_written",
                  [](const ScratchDir& d) { d.write_text("l.txt", "grid s.pcx --cell 2x2 -o g{i}.spr --json -\n"); },
                  {"run", "l.txt"}, 0, JSON_OF_ONE, "", {"g0.spr"}},
        WordsCase{"json_to_standard_output_not_under_check",
                  [](const ScratchDir& d) { d.write_text("l.txt", "grid s.pcx --cell 2x2 -o g{i}.spr --json -\n"); },
                  {"run", "l.txt", "--check"}, 0, "l.txt: 1 commands checked, 1 files to write\n", ""},
        WordsCase{"limits_belong_to_the_run",
                  [](const ScratchDir& d) { d.write_text("l.txt", "--max-outputs 9 cut s.pcx --rect 1x1+0+0 -o a.spr\n"); },
                  {"run", "l.txt"}, 1, "",
                  "kelmosa-cut: l.txt:1: --max-outputs: holds for a whole cut list: give it to run, before the list\n"},
        WordsCase{"a_run_within_its_raised_limit",
                  [](const ScratchDir& d) { d.write_text("l.txt", "grid s.pcx --cell 1x1 -o g{i}.spr\n"); },
                  {"--max-outputs", "4", "run", "l.txt"}, 0, "", "", {"g0.spr", "g1.spr", "g2.spr", "g3.spr"}},
        WordsCase{"a_run_past_its_lowered_limit",
                  [](const ScratchDir& d) { d.write_text("l.txt", "grid s.pcx --cell 1x1 -o g{i}.spr\n"); },
                  {"--max-outputs", "3", "run", "l.txt"}, 1, "",
                  "kelmosa-cut: l.txt:1: grid: would plan more than 3 outputs; --max-outputs raises the limit\n"},
        WordsCase{"bytes_past_the_limit", [](const ScratchDir&) {},
                  {"cut", "s.pcx", "--rect", "40x40+0+0", "--max-bytes", "1k", "-o", "o.spr"}, 1, "",
                  "kelmosa-cut: cut: would plan more than 1024 bytes of outputs; --max-bytes raises the limit\n"},
        WordsCase{"bytes_not_a_size", [](const ScratchDir&) {},
                  {"cut", "s.pcx", "--rect", "1x1+0+0", "--max-bytes", "1x", "-o", "o.spr"}, 2, "",
                  "kelmosa-cut: --max-bytes: expected a size, as in 2G, of at least 1, not \"1x\"\n"}),
    [](const ::testing::TestParamInfo<WordsCase>& info) { return info.param.name; });
}  // namespace
