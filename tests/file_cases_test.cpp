// What opens and what a save leaves, over one table of file-system cases, through
// the real binary. Cases about rights run the binary as nobody, since root ignores
// them; the others run as whoever runs the tests.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/run_binary.h"

namespace {
namespace fs = std::filesystem;

const std::vector<std::uint8_t> OLD = {'O', 'L', 'D', '!'};

// A picture with no two neighbours alike, so that a save's bytes show where they came from.
std::vector<std::uint8_t> picture(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(1 + i % 251);
    std::vector<std::uint8_t> rgb(768);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 5);
    return art::pcx_file(width, height, pixels.data(), rgb.data());
}

std::string load(const std::string& typed) { return "tap L\nwait 100\ntype " + typed + "\\n\nwait 100\n"; }
std::string escaped(std::string typed) {
    std::string out;
    for (const char c : typed) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// Loads the picture, stretches and confirms a box, saves it under `typed`, then
// again under "ref.spr" from the same place: ref.spr holds the bytes a save writes.
std::string save_script(const std::string& typed) {
    return SKIP_TITLE + load("pic.pcx") + "tap Space\nwait 2 frames\ndown Right\ndown Down\nwait 5 frames\n" +
           "up Right\nup Down\nwait 2 frames\ntap Space\nwait 2 frames\n" + "down S\nwait 100\nup S\ntype " +
           escaped(typed) + "\\n\nwait 1000\ntap S\nwait 100\ntype ref.spr\\n\nwait 1000\n" +
           "down Esc\nwait 3 frames\nup Esc\nwait 2 frames\n" + QUIT;
}

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

bool nobody(Account& out) {
    const passwd* user = getpwnam("nobody");
    if (user == nullptr) return false;
    out = {user->pw_uid, user->pw_gid};
    return true;
}

// run_kelmosa as `account`: a child drops to it for good, then starts the binary.
RunResult run_as(const ScratchDir& dir, const std::string& script, const Account* account) {
    if (account == nullptr) return run_kelmosa(dir, script);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0) _exit(125);
        _exit(run_kelmosa(dir, script).status);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    RunResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    const std::vector<std::uint8_t> err = dir.read(".stderr");
    result.err.assign(err.begin(), err.end());
    const std::vector<std::uint8_t> trace = dir.read(".trace");
    std::istringstream lines(std::string(trace.begin(), trace.end()));
    for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
    return result;
}

void make_socket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
}

struct Folder {
    const ScratchDir& dir;
    const Account& user;  // nobody, for the cases about rights
    std::string at(const std::string& name) const { return dir.file(name); }
    void file(const std::string& name, mode_t mode, const Account& owner) const {
        dir.write(name, OLD);
        chown(at(name).c_str(), owner.uid, owner.gid);
        chmod(at(name).c_str(), mode);
    }
    void folder(const std::string& name, mode_t mode) const {
        mkdir(at(name).c_str(), 0755);
        chmod(at(name).c_str(), mode);
    }
};

const std::set<std::string> TEST_FILES = {".script", ".trace", ".stdout", ".stderr"};

struct Outcome {
    const ScratchDir& dir;
    std::vector<std::uint8_t> bytes(const std::string& name) const { return dir.read(name); }
    std::vector<std::uint8_t> saved() const { return dir.read("ref.spr"); }
    struct stat info(const std::string& name) const {
        struct stat s {};
        lstat(dir.file(name).c_str(), &s);
        return s;
    }
    // Every name in the folder and its subfolders, the test's own files left out.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (auto it = fs::recursive_directory_iterator(dir.path); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().lexically_relative(dir.path).string();
            if (!TEST_FILES.contains(name)) out.insert(name);
        }
        return out;
    }
};

enum class Use { load, save, title };
// Who runs the binary: whoever runs the tests; root, to set up files of another
// user; or nobody, dropped to from root, for the cases about rights.
enum class Who { self, root, nobody };

struct FileCase {
    const char* name;
    Use use;
    Who who;
    std::function<void(const Folder&)> setup;
    std::string typed;  // the load or save name; unused for the title
    std::string event;  // the file event that must be traced
    std::function<void(const Outcome&)> check;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

const Account ROOT{0, 0};

std::set<std::string> with_picture(std::set<std::string> names) {
    names.insert("pic.pcx");
    names.insert("ref.spr");
    return names;
}

void expect_mode_and_owner(const struct stat& s, mode_t mode, const Account& owner) {
    EXPECT_EQ(s.st_mode & 07777, mode) << std::oct << (s.st_mode & 07777);
    EXPECT_EQ(s.st_uid, owner.uid);
    EXPECT_EQ(s.st_gid, owner.gid);
}

const std::string NAME_247(247, 'a');
const std::string NAME_250(250, 'b');
const std::string NAME_255(255, 'c');
const std::string NAME_256(256, 'd');

Account the_nobody() {
    Account a;
    nobody(a);
    return a;
}

std::vector<FileCase> file_cases() {
    const Account user = the_nobody();
    const auto nothing = [](const Folder&) {};
    const auto untouched = [](const Outcome&) {};
    // the save's bytes under `name`, and nothing else added beside the `others`
    const auto saved_new = [](const std::string& name, std::set<std::string> others = {}) {
        return [name, others](const Outcome& o) {
            EXPECT_EQ(o.bytes(name), o.saved());
            std::set<std::string> all = others;
            all.insert(name);
            EXPECT_EQ(o.names(), with_picture(all));
        };
    };
    return {
        // Kinds of file that are not files, named at each place a name is read or written.
        {"folder_as_load_name", Use::load, Who::self, [](const Folder& f) { f.folder("sub", 0755); }, "sub",
         "open sub missing", untouched},
        {"dot_as_load_name", Use::load, Who::self, nothing, ".", "open . missing", untouched},
        {"fifo_as_load_name", Use::load, Who::self, [](const Folder& f) { mkfifo(f.at("pipe").c_str(), 0666); },
         "pipe", "open pipe missing", untouched},
        {"socket_as_load_name", Use::load, Who::self, [](const Folder& f) { make_socket(f.at("sock")); }, "sock",
         "open sock missing", untouched},
        {"dev_null_as_load_name", Use::load, Who::self, nothing, "/dev/null", "open /dev/null ok", untouched},
        {"folder_as_save_name", Use::save, Who::self, [](const Folder& f) { f.folder("sub", 0755); }, "sub",
         "create sub failed", [](const Outcome& o) { EXPECT_EQ(o.names(), with_picture({"sub"})); }},
        {"fifo_as_save_name", Use::save, Who::self, [](const Folder& f) { mkfifo(f.at("pipe").c_str(), 0666); },
         "pipe", "create pipe failed", [](const Outcome& o) { EXPECT_TRUE(S_ISFIFO(o.info("pipe").st_mode)); }},
        {"socket_as_save_name", Use::save, Who::self, [](const Folder& f) { make_socket(f.at("sock")); }, "sock",
         "create sock failed", [](const Outcome& o) { EXPECT_TRUE(S_ISSOCK(o.info("sock").st_mode)); }},
        {"dev_null_as_save_name", Use::save, Who::self, nothing, "/dev/null", "create /dev/null ok",
         [](const Outcome& o) { EXPECT_EQ(o.names(), with_picture({})); }},
        {"folder_as_title_file", Use::title, Who::self, [](const Folder& f) { f.folder("kelmosa.vek", 0755); }, "",
         "open kelmosa.vek missing", untouched},
        {"fifo_as_title_file", Use::title, Who::self, [](const Folder& f) { mkfifo(f.at("dog1.spr").c_str(), 0666); },
         "", "open dog1.spr missing", untouched},
        {"socket_as_title_file", Use::title, Who::self, [](const Folder& f) { make_socket(f.at("kelmosa.vek")); }, "",
         "open kelmosa.vek missing", untouched},
        {"dev_null_as_title_file", Use::title, Who::self,
         [](const Folder& f) { fs::create_symlink("/dev/null", f.at("zzz.spr")); }, "", "open zzz.spr ok",
         untouched},

        // A replaced file keeps its mode, owner and group.
        {"mode_0600", Use::save, Who::nobody, [user](const Folder& f) { f.file("f.spr", 0600, user); }, "f.spr",
         "create f.spr ok",
         [user](const Outcome& o) {
             EXPECT_EQ(o.bytes("f.spr"), o.saved());
             expect_mode_and_owner(o.info("f.spr"), 0600, user);
             EXPECT_EQ(o.names(), with_picture({"f.spr"}));
         }},
        {"mode_0755", Use::save, Who::nobody, [user](const Folder& f) { f.file("f.spr", 0755, user); }, "f.spr",
         "create f.spr ok", [user](const Outcome& o) { expect_mode_and_owner(o.info("f.spr"), 0755, user); }},
        {"mode_2664", Use::save, Who::nobody, [user](const Folder& f) { f.file("f.spr", 02664, user); }, "f.spr",
         "create f.spr ok", [user](const Outcome& o) { expect_mode_and_owner(o.info("f.spr"), 02664, user); }},
        {"another_users_file_saved_by_root", Use::save, Who::root,
         [user](const Folder& f) { f.file("f.spr", 0640, user); }, "f.spr", "create f.spr ok",
         [user](const Outcome& o) {
             EXPECT_EQ(o.bytes("f.spr"), o.saved());
             expect_mode_and_owner(o.info("f.spr"), 0640, user);
         }},
        {"another_users_read_only_file", Use::save, Who::nobody, [](const Folder& f) { f.file("f.spr", 0444, ROOT); },
         "f.spr", "create f.spr failed", [](const Outcome& o) { EXPECT_EQ(o.bytes("f.spr"), OLD); }},
        {"another_users_writable_file", Use::save, Who::nobody, [](const Folder& f) { f.file("f.spr", 0666, ROOT); },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             EXPECT_EQ(o.bytes("f.spr"), o.saved());
             expect_mode_and_owner(o.info("f.spr"), 0666, ROOT);
         }},

        // Links: the kernel follows them, and a file of several names stays one file.
        {"hard_link", Use::save, Who::self,
         [](const Folder& f) {
             f.dir.write("f.spr", OLD);
             fs::create_hard_link(f.at("f.spr"), f.at("other.spr"));
         },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             EXPECT_EQ(o.bytes("other.spr"), o.saved());
             EXPECT_EQ(o.info("f.spr").st_ino, o.info("other.spr").st_ino);
             EXPECT_EQ(o.names(), with_picture({"f.spr", "other.spr"}));
         }},
        {"symlink", Use::save, Who::self,
         [](const Folder& f) {
             f.folder("real", 0755);
             f.dir.write("real/f.spr", OLD);
             fs::create_symlink("real/f.spr", f.at("f.spr"));
         },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             EXPECT_TRUE(S_ISLNK(o.info("f.spr").st_mode));
             EXPECT_EQ(o.bytes("real/f.spr"), o.saved());
             EXPECT_EQ(o.names(), with_picture({"f.spr", "real", "real/f.spr"}));
         }},
        {"dangling_symlink", Use::save, Who::self,
         [](const Folder& f) {
             f.folder("real", 0755);
             fs::create_symlink("real/new.spr", f.at("f.spr"));
         },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             EXPECT_TRUE(S_ISLNK(o.info("f.spr").st_mode));
             EXPECT_EQ(o.bytes("real/new.spr"), o.saved());
         }},
        {"symlink_loop_as_load_name", Use::load, Who::self,
         [](const Folder& f) {
             fs::create_symlink("b.pcx", f.at("a.pcx"));
             fs::create_symlink("a.pcx", f.at("b.pcx"));
         },
         "a.pcx", "open a.pcx missing", untouched},
        {"symlink_loop", Use::save, Who::self,
         [](const Folder& f) {
             fs::create_symlink("b.spr", f.at("a.spr"));
             fs::create_symlink("a.spr", f.at("b.spr"));
         },
         "a.spr", "create a.spr failed",
         [](const Outcome& o) { EXPECT_EQ(o.names(), with_picture({"a.spr", "b.spr"})); }},

        // Folders that allow no new file beside the old one.
        {"writable_file_in_read_only_folder", Use::save, Who::nobody,
         [user](const Folder& f) {
             f.folder("ro", 0755);
             f.file("ro/f.spr", 0644, user);
             chmod(f.at("ro").c_str(), 0555);
         },
         "ro/f.spr", "create ro/f.spr ok",
         [user](const Outcome& o) {
             EXPECT_EQ(o.bytes("ro/f.spr"), o.saved());
             expect_mode_and_owner(o.info("ro/f.spr"), 0644, user);
             EXPECT_EQ(o.names(), with_picture({"ro", "ro/f.spr"}));
         }},
        {"new_name_in_read_only_folder", Use::save, Who::nobody, [](const Folder& f) { f.folder("ro", 0555); },
         "ro/f.spr", "create ro/f.spr failed",
         [](const Outcome& o) { EXPECT_EQ(o.names(), with_picture({"ro"})); }},
        {"writable_file_in_sticky_folder", Use::save, Who::nobody,
         [](const Folder& f) {
             f.folder("shared", 01777);
             f.file("shared/f.spr", 0666, ROOT);
         },
         "shared/f.spr", "create shared/f.spr ok",
         [](const Outcome& o) {
             EXPECT_EQ(o.bytes("shared/f.spr"), o.saved());
             expect_mode_and_owner(o.info("shared/f.spr"), 0666, ROOT);
         }},

        // Every name the file system takes can be saved.
        {"name_of_1_byte", Use::save, Who::self, nothing, "x", "create x ok", saved_new("x")},
        {"name_of_247_bytes", Use::save, Who::self, nothing, NAME_247, "create " + NAME_247 + " ok", saved_new(NAME_247)},
        {"name_of_250_bytes", Use::save, Who::self, [](const Folder& f) { f.dir.write(NAME_250, OLD); }, NAME_250,
         "create " + NAME_250 + " ok", saved_new(NAME_250)},
        {"name_of_255_bytes", Use::save, Who::self, [](const Folder& f) { f.dir.write(NAME_255, OLD); }, NAME_255,
         "create " + NAME_255 + " ok", saved_new(NAME_255)},
        {"name_of_256_bytes", Use::save, Who::self, nothing, NAME_256, "create " + NAME_256 + " failed",
         [](const Outcome& o) { EXPECT_EQ(o.names(), with_picture({})); }},

        // DOS names: any case, and backslashes.
        {"upper_case_save_over_lower_case_file", Use::save, Who::self,
         [](const Folder& f) { f.dir.write("dog1.spr", OLD); }, "DOG1.SPR", "create DOG1.SPR ok",
         saved_new("dog1.spr")},
        {"backslash_and_case_in_every_folder", Use::load, Who::self,
         [](const Folder& f) {
             f.folder("pics", 0755);
             f.dir.write("pics/yard.pcx", picture(8, 2));
         },
         "PICS\\YARD.PCX", "open PICS\\YARD.PCX ok", untouched},
        {"backslash_save_into_a_folder_of_other_case", Use::save, Who::self, [](const Folder& f) { f.folder("pics", 0755); },
         "PICS\\cut.spr", "create PICS\\cut.spr ok", saved_new("pics/cut.spr", {"pics"})},
    };
}

class FileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileCases, OpenOrSaveAsACarefulProgramWould) {
    const FileCase& c = GetParam();
    Account user;
    if (c.who != Who::self && !nobody(user)) GTEST_SKIP() << "no user nobody: files of another user cannot be made";
    if (c.who != Who::self && getuid() != 0) GTEST_SKIP() << "not root: cannot become nobody or chown to it";
    ScratchDir dir;
    chmod(dir.path.c_str(), 0777);  // nobody writes the trace here
    dir.write("pic.pcx", picture(320, 200));
    c.setup(Folder{dir, user});
    const std::string script = c.use == Use::save   ? save_script(c.typed)
                               : c.use == Use::load ? SKIP_TITLE + load(escaped(c.typed)) + QUIT
                                                    : std::string(SKIP_TITLE) + QUIT;
    const RunResult run = run_as(dir, script, c.who == Who::nobody ? &user : nullptr);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> events = run.events();
    const auto event = std::find(events.begin(), events.end(), c.event);
    ASSERT_NE(event, events.end()) << "no \"" << c.event << "\" in the trace";
    const auto next_file_event = std::find_if(event + 1, events.end(), [](const std::string& e) {
        return e.rfind("open ", 0) == 0 || e.rfind("create ", 0) == 0;
    });
    const bool ok = c.event.ends_with(" ok");
    if (c.use == Use::save) {
        // the save's own tone comes before the next file event
        EXPECT_NE(std::find(event, next_file_event, ok ? "tone 2000" : "tone 1000"), next_file_event);
        EXPECT_EQ(std::find(event, next_file_event, ok ? "tone 1000" : "tone 2000"), next_file_event);
    }
    if (c.use == Use::load) {
        // a load that opens sets the colours; one that does not changes nothing
        EXPECT_EQ(std::find(event, events.end(), "palette") != events.end(), ok);
    }
    c.check(Outcome{dir});
}

INSTANTIATE_TEST_SUITE_P(Table, FileCases, ::testing::ValuesIn(file_cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// The script file is read by the same rule: what is not a file ends the run at once.
TEST(ScriptFile, AFolderAFifoOrAnUnreadableScriptExitsTwoWithOneLine) {
    ScratchDir dir;
    mkdir(dir.file("folder").c_str(), 0755);
    mkfifo(dir.file("pipe").c_str(), 0666);
    for (const std::string script : {"folder", "pipe", "missing"}) {
        const RunResult run = run_kelmosa_args(dir, {"--headless", "--script", script});
        EXPECT_EQ(run.status, 2) << script << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("kelmosa: cannot read script " + script + ": ", 0), 0u) << run.err;
    }
}
}  // namespace
