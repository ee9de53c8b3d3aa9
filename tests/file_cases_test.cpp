// What opens and what a save leaves, over two tables of file-system cases, through
// the real binaries: the kinds of name and the rights, and the ground under a save
// (a full disk, names of the user's, ACLs). Cases about rights run the binary as
// nobody, since root ignores them; the others run as whoever runs the tests.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/refused_calls.h"
#include "support/run_binary.h"

namespace {
namespace fs = std::filesystem;

// No save writes these four bytes, so a file still equal to OLD after a run was not touched.
const std::vector<std::uint8_t> OLD = {'O', 'L', 'D', '!'};

// A picture with no two neighbours alike, so that a save's bytes show where they came from.
std::vector<std::uint8_t> picture(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    // Values run from 1 to 251 and start over, so index 0 never appears. Pixels side by side
    // differ, and at width 320 the pixel below is 69 steps further on (320 % 251), so a shifted
    // row or column changes the bytes.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(1 + i % 251);
    std::vector<std::uint8_t> rgb(768);
    // The cast wraps at 256: entry 51 gives 255 and entry 52 gives 4.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 5);
    return art::pcx_file(width, height, pixels.data(), rgb.data());
}

// The "\\n" puts a backslash and an n into the script for the type command to read as Enter, and
// the real newline after it ends the script line. `typed` goes in as it stands, so a name with
// backslashes must pass through escaped() first.
std::string load(const std::string& typed) { return "tap L\nwait 100\ntype " + typed + "\\n\nwait 100\n"; }
std::string escaped(std::string typed) {
    std::string out;
    // PICS\YARD.PCX becomes PICS\\YARD.PCX, since a single backslash in a type line starts an
    // escape such as \n.
    for (const char c : typed) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// Loads the picture, stretches and confirms a box, saves it under `typed`, then
// again under "ref.spr" from the same place: ref.spr holds the bytes a save writes.
std::string save_script(const std::string& typed) {
    // Both saves take the same confirmed box with no movement between them, which is why their
    // bytes can be compared. The save to ref.spr comes second and is made even when the first one
    // fails, so failing cases expect ref.spr in the folder too.
    return SKIP_TITLE + load("pic.pcx") + "tap Space\nwait 2 frames\ndown Right\ndown Down\nwait 5 frames\n" +
           "up Right\nup Down\nwait 2 frames\ntap Space\nwait 2 frames\n" + "down S\nwait 100\nup S\ntype " +
           escaped(typed) + "\\n\nwait 1000\ntap S\nwait 100\ntype ref.spr\\n\nwait 1000\n" +
           "down Esc\nwait 3 frames\nup Esc\nwait 2 frames\n" + QUIT;
}

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Returns false and leaves `out` as it was when the system has no such user. The ids are copied
// out because getpwnam returns storage that a later call may overwrite.
bool nobody(Account& out) {
    const passwd* user = getpwnam("nobody");
    if (user == nullptr) return false;
    out = {user->pw_uid, user->pw_gid};
    return true;
}

// run_kelmosa as `account`: a child drops to it for good, then starts the binary.
RunResult run_as(const ScratchDir& dir, const std::string& script, const Account* account,
                 const std::vector<std::string>& extra_args = {}) {
    if (account == nullptr) return run_kelmosa(dir, script, extra_args);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0) _exit(125);
        _exit(run_kelmosa(dir, script, extra_args).status);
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
    // copy() adds no terminating zero. The address was zeroed above and one byte is held back, so
    // the path stays terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind() is what makes the name appear in the folder, and closing the descriptor leaves it
    // there. ASSERT_EQ returns from the function on failure, so this helper has to return void.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
}

// What a case's setup works with. It holds references to the test's own objects, so a setup must
// not keep it after returning.
struct Folder {
    const ScratchDir& dir;
    const Account& user;  // nobody, for the cases about rights
    std::string at(const std::string& name) const { return dir.file(name); }
    void file(const std::string& name, mode_t mode, const Account& owner) const {
        dir.write(name, OLD);
        // The mode is set last because chown may clear the set-user-ID and set-group-ID bits. An
        // explicit chmod also gives the exact mode, whatever the umask.
        chown(at(name).c_str(), owner.uid, owner.gid);
        chmod(at(name).c_str(), mode);
    }
    void folder(const std::string& name, mode_t mode) const {
        mkdir(at(name).c_str(), 0755);
        // mkdir's mode is cut by the umask, so chmod sets the exact one, including the sticky bit
        // of 01777.
        chmod(at(name).c_str(), mode);
    }
};

// These are compared with paths relative to the scratch folder, so a file of the same name in a
// subfolder would still be listed.
const std::set<std::string> TEST_FILES = {".script", ".trace", ".stdout", ".stderr"};

// What a case's check works with, read from disk at the time of each call. Like Folder, it refers
// to the test's scratch folder and must not outlive it.
struct Outcome {
    const ScratchDir& dir;
    std::vector<std::uint8_t> bytes(const std::string& name) const { return dir.read(name); }
    std::vector<std::uint8_t> saved() const { return dir.read("ref.spr"); }
    struct stat info(const std::string& name) const {
        struct stat s {};
        // lstat describes a link itself and not its target, which the symlink cases rely on. If
        // the name does not exist the struct stays zeroed, so the file type checks on it fail.
        lstat(dir.file(name).c_str(), &s);
        return s;
    }
    // Every name in the folder and its subfolders, the test's own files left out.
    std::set<std::string> names() const {
        std::set<std::string> out;
        // The iterator lists a link but does not walk into a linked folder. Entries below a folder
        // appear with their path, such as "real/f.spr", beside "real" itself.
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

// One row of the table: setup runs before the binary and check after it. The event must match a
// traced event in full, and its ending, " ok" or not, also decides which tone or palette event the
// test expects.
struct FileCase {
    const char* name;
    Use use;
    Who who;
    std::function<void(const Folder&)> setup;
    std::string typed;  // the load or save name; unused for the title
    std::string event;  // the file event that must be traced
    std::function<void(const Outcome&)> check;
};

// googletest finds this overload by the argument's type and prints the case name in failures.
// Without it the struct would be shown as raw bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

const Account ROOT{0, 0};

// Adds the two files found after every save case: the picture the test wrote and the reference
// save.
std::set<std::string> with_picture(std::set<std::string> names) {
    names.insert("pic.pcx");
    names.insert("ref.spr");
    return names;
}

void expect_mode_and_owner(const struct stat& s, mode_t mode, const Account& owner) {
    // The mask drops the file type bits but keeps set-group-ID and sticky: a regular file's
    // 0102664 becomes 02664. The message repeats the mode in octal, since the plain comparison
    // prints decimal.
    EXPECT_EQ(s.st_mode & 07777, mode) << std::oct << (s.st_mode & 07777);
    EXPECT_EQ(s.st_uid, owner.uid);
    EXPECT_EQ(s.st_gid, owner.gid);
}

// The lengths run up to and just past 255 bytes, the longest single name the usual Linux file
// systems accept, so the 256-byte name has to fail.
const std::string NAME_247(247, 'a');
const std::string NAME_250(250, 'b');
const std::string NAME_255(255, 'c');
const std::string NAME_256(256, 'd');

Account the_nobody() {
    Account a;
    // If the user does not exist the account stays 0:0, which is root. That does no harm, because
    // the cases that use it are skipped by the same lookup in the test body.
    nobody(a);
    return a;
}

std::vector<FileCase> file_cases() {
    // The lambdas below capture this by value, since they run long after this function has
    // returned.
    const Account user = the_nobody();
    const auto nothing = [](const Folder&) {};
    // For rows where the trace says everything: the test body still checks the event and, for
    // loads, the palette.
    const auto untouched = [](const Outcome&) {};
    // the save's bytes under `name`, and nothing else added beside the `others`
    const auto saved_new = [](const std::string& name, std::set<std::string> others = {}) {
        // The name and the other names are captured as copies, because the returned check outlives
        // this call.
        return [name, others](const Outcome& o) {
            EXPECT_EQ(o.bytes(name), o.saved());
            std::set<std::string> all = others;
            all.insert(name);
            // The whole set is compared, so a leftover temporary file fails the case.
            // saved_new("pics/cut.spr", {"pics"}) expects exactly pics, pics/cut.spr, pic.pcx and
            // ref.spr.
            EXPECT_EQ(o.names(), with_picture(all));
        };
    };
    // Rows follow the field order of FileCase. Events carry the name as it was typed, so a save as
    // DOG1.SPR is traced under that name even though the bytes land in dog1.spr. A blocking open
    // of a FIFO with no writer would wait forever, so those rows also show that the program does
    // not hang.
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
             // Root could easily leave a file of its own here, so the owner has to be compared as
             // well as the mode.
             expect_mode_and_owner(o.info("f.spr"), 0640, user);
         }},
        {"another_users_read_only_file", Use::save, Who::nobody, [](const Folder& f) { f.file("f.spr", 0444, ROOT); },
         "f.spr", "create f.spr failed", [](const Outcome& o) { EXPECT_EQ(o.bytes("f.spr"), OLD); }},
        {"another_users_writable_file", Use::save, Who::nobody, [](const Folder& f) { f.file("f.spr", 0666, ROOT); },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             EXPECT_EQ(o.bytes("f.spr"), o.saved());
             // An ordinary user cannot give a file away to root. Root as owner after nobody's save
             // therefore means the old file was written in place and not swapped for a new one.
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
             // Read through the other name: a save that renamed a new file over f.spr would leave
             // the old bytes here and give the two names different inodes.
             EXPECT_EQ(o.bytes("other.spr"), o.saved());
             EXPECT_EQ(o.info("f.spr").st_ino, o.info("other.spr").st_ino);
             EXPECT_EQ(o.names(), with_picture({"f.spr", "other.spr"}));
         }},
        {"symlink", Use::save, Who::self,
         [](const Folder& f) {
             f.folder("real", 0755);
             f.dir.write("real/f.spr", OLD);
             // A relative target is resolved from the folder that holds the link, not from the
             // working directory.
             fs::create_symlink("real/f.spr", f.at("f.spr"));
         },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             // The name must still be a link. Renaming a new file onto it would replace the link
             // and leave real/f.spr with the old bytes.
             EXPECT_TRUE(S_ISLNK(o.info("f.spr").st_mode));
             EXPECT_EQ(o.bytes("real/f.spr"), o.saved());
             EXPECT_EQ(o.names(), with_picture({"f.spr", "real", "real/f.spr"}));
         }},
        {"dangling_symlink", Use::save, Who::self,
         [](const Folder& f) {
             f.folder("real", 0755);
             // The target's folder exists but the target does not, so the save has to create
             // real/new.spr through the link.
             fs::create_symlink("real/new.spr", f.at("f.spr"));
         },
         "f.spr", "create f.spr ok",
         [](const Outcome& o) {
             EXPECT_TRUE(S_ISLNK(o.info("f.spr").st_mode));
             EXPECT_EQ(o.bytes("real/new.spr"), o.saved());
         }},
        {"symlink_loop_as_load_name", Use::load, Who::self,
         [](const Folder& f) {
             // The two links point at each other, so the kernel gives up following them and the
             // open fails.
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
             // The write bit goes once the file is in place. Nobody may then write into ro/f.spr
             // but cannot create, rename or delete a name beside it.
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
             // With the sticky bit everyone may add files, but just the owner of a file or of the
             // folder, or root, may rename over or delete one. Nobody can therefore write into
             // root's f.spr but not replace it.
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
             // Both the folder and the file differ in case from the typed name, so each part of
             // the path has to be matched, not just the last.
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
    // The lookup also fills `user`, which setup and run_as need below. For Who::self it is not
    // called, and `user` stays 0:0.
    if (c.who != Who::self && !nobody(user)) GTEST_SKIP() << "no user nobody: files of another user cannot be made";
    if (c.who != Who::self && getuid() != 0) GTEST_SKIP() << "not root: cannot become nobody or chown to it";
    ScratchDir dir;
    chmod(dir.path.c_str(), 0777);  // nobody writes the trace here
    dir.write("pic.pcx", picture(320, 200));
    c.setup(Folder{dir, user});
    // save_script escapes the name itself, while load() does not, so the load branch does it here.
    // Escaping twice would type doubled backslashes.
    const std::string script = c.use == Use::save   ? save_script(c.typed)
                               : c.use == Use::load ? SKIP_TITLE + load(escaped(c.typed)) + QUIT
                                                    : std::string(SKIP_TITLE) + QUIT;
    // Who::root passes no account: the test already runs as root by this point, and the binary
    // inherits that.
    const RunResult run = run_as(dir, script, c.who == Who::nobody ? &user : nullptr);
    // Cases that expect a failed open or save also need status 0, so such a failure must not end
    // the program with an error.
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> events = run.events();
    const auto event = std::find(events.begin(), events.end(), c.event);
    // This must be an ASSERT: the search below starts at event + 1, which is not valid past the
    // end.
    ASSERT_NE(event, events.end()) << "no \"" << c.event << "\" in the trace";
    // Marks where the events of this save stop. Without the limit, the tone of the later save to
    // ref.spr could be taken for this one's.
    const auto next_file_event = std::find_if(event + 1, events.end(), [](const std::string& e) {
        return e.rfind("open ", 0) == 0 || e.rfind("create ", 0) == 0;
    });
    // "create x ok" gives true; "create sub failed" and "open sub missing" give false.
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

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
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

// The ground under a save: a full disk, a file of the user's whose name looks like a
// temporary, an ACL and an attribute. Each case is set up in a folder "work" (a
// small disk of its own where the case says), then written by the editor and, apart,
// by kelmosa-cut with and without --sync, wherever the case applies to it.
namespace ground {

enum class Tool { editor, cutter, cutter_sync };
constexpr int NO_DISK = -1;
constexpr int PAGE = 4096;

struct Work {
    std::string path;
    std::string at(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(at(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // every name under the folder, the filler of a full disk left out
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().lexically_relative(path).string();
            if (name != "filler") out.insert(name);
        }
        return out;
    }
};

// What a command prints, run in the folder.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[512];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
        pclose(pipe);
    }
    return out;
}

std::string acl_of(const std::string& path) { return output_of("getfacl --omit-header --absolute-names '" + path + "' 2>&1"); }
std::string tag_of(const std::string& path) {
    return output_of("getfattr --only-values -n user.tag '" + path + "' 2>/dev/null");
}
bool run_ok(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

struct GroundCase {
    const char* name;
    int free_pages;  // NO_DISK, or a 256 KiB disk of its own, full but for this many pages
    Who who;
    std::function<void(const Work&)> setup;
    const char* save;               // the editor's save name; nullptr where the case is not the editor's
    bool saved;                     // whether the editor's save is written
    std::vector<std::string> cut;   // kelmosa-cut's arguments, run beside "work"; empty where not the cutter's
    int cut_status;
    // `made`: the bytes the tool writes for the case's file (the sprite, or the picture's raw pixels)
    std::function<void(const Work&, Tool, const std::vector<std::uint8_t>& made)> check;
};

void PrintTo(const GroundCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::uint8_t> OLD_BYTES(100, 'o');

std::vector<std::uint8_t> pixels() {
    std::vector<std::uint8_t> out(320 * 200);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(1 + i % 251);
    return out;
}

std::vector<std::uint8_t> cell(int col, int row) {
    const std::vector<std::uint8_t> all = pixels();
    std::vector<std::uint8_t> out;
    for (int y = row * 100; y < row * 100 + 100; ++y) {
        out.insert(out.end(), all.begin() + y * 320 + col * 100, all.begin() + y * 320 + col * 100 + 100);
    }
    return out;
}

// Saves a box of 20 frames' stretch, larger than a page, under `typed` in "work".
std::string ground_script(const std::string& typed) {
    return SKIP_TITLE + load("../pic.pcx") + "tap Space\nwait 2 frames\ndown Right\ndown Down\nwait 20 frames\n" +
           "up Right\nup Down\nwait 2 frames\ntap Space\nwait 2 frames\ndown S\nwait 100\nup S\ntype " + typed +
           "\\n\nwait 1000\ndown Esc\nwait 3 frames\nup Esc\nwait 2 frames\n" + QUIT;
}

// The sprite the script saves, from a run on an ordinary folder.
const std::vector<std::uint8_t>& sprite() {
    static const std::vector<std::uint8_t> bytes = [] {
        ScratchDir dir;
        dir.write("pic.pcx", picture(320, 200));
        fs::create_directory(dir.file("work"));
        run_kelmosa(dir, ground_script("ref.spr"), {"--dir", "work"});
        return dir.read("work/ref.spr");
    }();
    return bytes;
}

// The run's own mounts, so that a small disk is seen by this process and what it
// starts, and by nobody else.
bool own_mounts() {
    static const bool done =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

// Fills the disk but for `free_pages` pages.
void fill(const Work& work, int free_pages) {
    const int fd = open(work.at("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<char> page(PAGE, 'f');
    off_t size = 0;
    while (write(fd, page.data(), page.size()) == PAGE) size += PAGE;
    EXPECT_EQ(ftruncate(fd, std::max<off_t>(0, size - off_t{free_pages} * PAGE)), 0);
    close(fd);
}

RunResult run_tool(const ScratchDir& dir, const GroundCase& c, Tool tool, const Account* account) {
    if (tool == Tool::editor) return run_as(dir, ground_script(c.save), account, {"--dir", "work"});
    std::vector<std::string> args = c.cut;
    if (tool == Tool::cutter_sync) args.insert(args.begin(), "--sync");
    if (account == nullptr) return run_cutter(dir, args);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(account->gid) != 0 || setuid(account->uid) != 0) _exit(125);
        _exit(run_cutter(dir, args).status);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    RunResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    const std::vector<std::uint8_t> err = dir.read(".stderr");
    result.err.assign(err.begin(), err.end());
    return result;
}

// The user's own files, each with a name like a temporary's, for the cases to keep.
const std::vector<std::string> USER_FILES = {".kelmosa-history", ".kelmosa-left0ne", ".new.spr.kelmosa-notes",
                                             ".new.raw.kelmosa-", ".kelmosa-new.spr"};

const char* const ACL_LINES = "user::rw-\nuser:4245:rw-\ngroup::r--\nmask::rw-\nother::---\n\n";

std::vector<GroundCase> ground_cases() {
    const Account user = the_nobody();
    const auto link = [](const Work& w, const char* real, std::size_t size) {
        w.write(std::string(real) + ".spr", std::vector<std::uint8_t>(size, 'o'));
        w.write(std::string(real) + ".raw", std::vector<std::uint8_t>(size, 'o'));
        fs::create_symlink(std::string(real) + ".spr", w.at("link.spr"));
        fs::create_symlink(std::string(real) + ".raw", w.at("link.raw"));
    };
    const auto holds = [](const char* name, std::size_t size) {
        return [name, size](const Work& w, Tool, const std::vector<std::uint8_t>&) {
            EXPECT_EQ(w.read(name), std::vector<std::uint8_t>(size, 'o')) << name;
        };
    };
    return {
        {"full_disk_new_name", 0, Who::self, [](const Work&) {}, "new.spr", false,
         {"convert", "pic.pcx", "-o", "work/new.raw"}, 1,
         [](const Work& w, Tool, const std::vector<std::uint8_t>&) { EXPECT_EQ(w.names(), std::set<std::string>{}); }},
        {"full_disk_over_a_smaller_file", 0, Who::self,
         [](const Work& w) {
             w.write("old.spr", OLD_BYTES);
             w.write("old.raw", OLD_BYTES);
         },
         "old.spr", false, {"convert", "pic.pcx", "-o", "work/old.raw"}, 1,
         [](const Work& w, Tool, const std::vector<std::uint8_t>&) {
             EXPECT_EQ(w.read("old.spr"), OLD_BYTES);
             EXPECT_EQ(w.read("old.raw"), OLD_BYTES);
             EXPECT_EQ(w.names(), (std::set<std::string>{"old.raw", "old.spr"}));
         }},
        {"full_disk_over_a_larger_file", 0, Who::self,
         [](const Work& w) {
             w.write("old.spr", std::vector<std::uint8_t>(70000, 'o'));
             w.write("old.raw", std::vector<std::uint8_t>(70000, 'o'));
         },
         "old.spr", false, {"convert", "pic.pcx", "-o", "work/old.raw"}, 1,
         [](const Work& w, Tool, const std::vector<std::uint8_t>&) {
             EXPECT_EQ(w.read("old.spr"), std::vector<std::uint8_t>(70000, 'o'));
             EXPECT_EQ(w.read("old.raw"), std::vector<std::uint8_t>(70000, 'o'));
             EXPECT_EQ(w.names(), (std::set<std::string>{"old.raw", "old.spr"}));
         }},
        // in place, the file grows past the room: nothing of it changes
        {"full_disk_in_place_through_a_link", 0, Who::self, [link](const Work& w) { link(w, "real", 100); },
         "link.spr", false, {"convert", "pic.pcx", "-o", "work/link.raw"}, 1,
         [holds](const Work& w, Tool t, const std::vector<std::uint8_t>& made) {
             holds("real.spr", 100)(w, t, made);
             holds("real.raw", 100)(w, t, made);
         }},
        // in place, the new bytes fit where the old ones were
        {"full_disk_in_place_where_the_old_bytes_were", 0, Who::self, [link](const Work& w) { link(w, "real", 70000); },
         "link.spr", true, {"convert", "pic.pcx", "-o", "work/link.raw"}, 0,
         [](const Work& w, Tool t, const std::vector<std::uint8_t>& made) {
             EXPECT_EQ(w.read(t == Tool::editor ? "real.spr" : "real.raw"), made);
             EXPECT_TRUE(fs::is_symlink(w.at("link.spr")));
         }},
        // room for three of the six cells: those are whole, it and those after as they were
        {"full_disk_batch_mid_way", 10, Who::self,
         [](const Work& w) {
             fs::create_directory(w.at("full"));
             w.write("full/04.raw", OLD_BYTES);
         },
         nullptr, false, {"grid", "pic.pcx", "--cell", "100x100", "-o", "work/full/{i:02}.raw"}, 1,
         [](const Work& w, Tool, const std::vector<std::uint8_t>&) {
             EXPECT_EQ(w.read("full/00.raw"), cell(0, 0));
             EXPECT_EQ(w.read("full/01.raw"), cell(1, 0));
             EXPECT_EQ(w.read("full/02.raw"), cell(2, 0));
             EXPECT_EQ(w.read("full/04.raw"), OLD_BYTES);
             EXPECT_EQ(w.names(), (std::set<std::string>{"full", "full/00.raw", "full/01.raw", "full/02.raw",
                                                         "full/04.raw"}));
         }},
        // the folders made for an output that does not fit go again
        {"full_disk_folders_of_a_failed_output", 0, Who::self, [](const Work&) {}, nullptr, false,
         {"grid", "pic.pcx", "--cell", "100x100", "-o", "work/new/{i}/x.raw"}, 1,
         [](const Work& w, Tool, const std::vector<std::uint8_t>&) { EXPECT_EQ(w.names(), std::set<std::string>{}); }},
        {"users_files_named_like_temporaries", NO_DISK, Who::self,
         [](const Work& w) {
             for (const std::string& name : USER_FILES) w.write(name, {'m', 'i', 'n', 'e'});
         },
         "new.spr", true, {"convert", "pic.pcx", "-o", "work/new.raw"}, 0,
         [](const Work& w, Tool t, const std::vector<std::uint8_t>& made) {
             std::set<std::string> expected(USER_FILES.begin(), USER_FILES.end());
             expected.insert(t == Tool::editor ? "new.spr" : "new.raw");
             EXPECT_EQ(w.names(), expected);
             for (const std::string& name : USER_FILES) EXPECT_EQ(w.read(name), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
             EXPECT_EQ(w.read(t == Tool::editor ? "new.spr" : "new.raw"), made);
         }},
        // saved by their owner, an ordinary user: a new file, with the old one's ACL and attribute
        {"acl_and_attribute", NO_DISK, Who::nobody,
         [user](const Work& w) {
             for (const char* name : {"f.spr", "f.raw"}) {
                 w.write(name, OLD_BYTES);
                 chown(w.at(name).c_str(), user.uid, user.gid);
                 chmod(w.at(name).c_str(), 0640);
                 EXPECT_TRUE(run_ok("setfacl -m u:4245:rw '" + w.at(name) + "'"));
                 EXPECT_TRUE(run_ok("setfattr -n user.tag -v kept '" + w.at(name) + "'"));
             }
         },
         "f.spr", true, {"convert", "pic.pcx", "-o", "work/f.raw"}, 0,
         [](const Work& w, Tool t, const std::vector<std::uint8_t>& made) {
             const std::string name = t == Tool::editor ? "f.spr" : "f.raw";
             EXPECT_EQ(w.read(name), made);
             EXPECT_EQ(acl_of(w.at(name)), ACL_LINES);
             EXPECT_EQ(tag_of(w.at(name)), "kept");
             struct stat info {};
             ASSERT_EQ(stat(w.at(name).c_str(), &info), 0);
             EXPECT_EQ(info.st_mode & 0777, 0660u) << "the ACL's mask shows as the group's bits";
             EXPECT_EQ(w.names(), (std::set<std::string>{"f.raw", "f.spr"}));
         }},
        // a folder's default ACL is for new names: a replaced file keeps having none
        {"default_acl_of_the_folder", NO_DISK, Who::self,
         [](const Work& w) {
             w.write("f.spr", OLD_BYTES);
             w.write("f.raw", OLD_BYTES);
             chmod(w.at("f.spr").c_str(), 0644);
             chmod(w.at("f.raw").c_str(), 0644);
             EXPECT_TRUE(run_ok("setfacl -d -m u:4245:rw '" + w.path + "'"));
         },
         "f.spr", true, {"convert", "pic.pcx", "-o", "work/f.raw"}, 0,
         [](const Work& w, Tool t, const std::vector<std::uint8_t>& made) {
             const std::string name = t == Tool::editor ? "f.spr" : "f.raw";
             EXPECT_EQ(w.read(name), made);
             EXPECT_EQ(acl_of(w.at(name)), "user::rw-\ngroup::r--\nother::r--\n\n");
         }},
    };
}

class GroundCases : public ::testing::TestWithParam<GroundCase> {};

TEST_P(GroundCases, NothingIsLostAndTheUsersFilesStay) {
    const GroundCase& c = GetParam();
    Account user;
    if (c.who == Who::nobody && (!nobody(user) || getuid() != 0)) GTEST_SKIP() << "needs root and a user nobody";
    if (c.free_pages != NO_DISK && !own_mounts()) GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    if (c.name == std::string("acl_and_attribute") || c.name == std::string("default_acl_of_the_folder")) {
        if (!run_ok("command -v setfacl && command -v getfattr")) GTEST_SKIP() << "no setfacl or getfattr (packages acl, attr)";
    }
    // a disk of its own cannot be copied for the browser build's twin
    const char* twin = std::getenv("KELMOSA_TWIN");
    const std::string twin_saved = twin != nullptr ? twin : "";
    if (c.free_pages != NO_DISK) unsetenv("KELMOSA_TWIN");
    ASSERT_GT(sprite().size(), std::size_t{PAGE}) << "the sprite must need a page more than the old file";
    for (const Tool tool : {Tool::editor, Tool::cutter, Tool::cutter_sync}) {
        if ((tool == Tool::editor && c.save == nullptr) || (tool != Tool::editor && c.cut.empty())) continue;
        SCOPED_TRACE(tool == Tool::editor ? "the editor" : tool == Tool::cutter ? "kelmosa-cut" : "kelmosa-cut --sync");
        ScratchDir dir;
        chmod(dir.path.c_str(), 0777);
        dir.write("pic.pcx", picture(320, 200));
        const Work work{dir.file("work")};
        fs::create_directory(work.path);
        if (c.free_pages != NO_DISK) {
            ASSERT_EQ(mount("tmpfs", work.path.c_str(), "tmpfs", 0, "size=256k"), 0);
        }
        chmod(work.path.c_str(), 0777);
        c.setup(work);
        if (c.free_pages != NO_DISK) fill(work, c.free_pages);
        const RunResult run = run_tool(dir, c, tool, c.who == Who::nobody ? &user : nullptr);
        if (tool == Tool::editor) {
            EXPECT_EQ(run.status, 0) << run.err;
            const std::vector<std::string> events = run.events();
            EXPECT_EQ(std::count(events.begin(), events.end(), "tone 2000"), c.saved ? 1 : 0) << "the high tone";
            EXPECT_EQ(std::count(events.begin(), events.end(), "tone 1000"), c.saved ? 0 : 1) << "the low tone";
            c.check(work, tool, sprite());
        } else {
            EXPECT_EQ(run.status, c.cut_status) << run.err;
            if (c.cut_status != 0) {
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            }
            c.check(work, tool, pixels());
        }
        if (c.free_pages != NO_DISK) umount2(work.path.c_str(), MNT_DETACH);
    }
    if (twin != nullptr) setenv("KELMOSA_TWIN", twin_saved.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, GroundCases, ::testing::ValuesIn(ground_cases()),
                         [](const ::testing::TestParamInfo<GroundCase>& info) { return info.param.name; });

// --sync: the outputs are whole either way, and a disk that cannot take them is one
// line naming the first output not on it, with status 1. Without it nothing is synced:
// a disk whose syncs all fail is never asked.
TEST(CutterSync, ASyncThatFailsNamesTheFirstOutputNotOnTheDisk) {
    struct SyncCase {
        bool sync;
        bool refused;
        int status;
        const char* err;
    };
    for (const SyncCase& c : {SyncCase{true, false, 0, ""},
                              SyncCase{true, true, 1, "kelmosa-cut: t/0.raw: cannot bring it to the disk: Input/output error\n"},
                              SyncCase{false, true, 0, ""}}) {
        SCOPED_TRACE(std::string(c.sync ? "--sync" : "no --sync") + (c.refused ? ", syncs refused" : ""));
        ScratchDir dir;
        dir.write("pic.pcx", picture(320, 200));
        const pid_t child = fork();
        if (child == 0) {
            const std::vector<RefusedCall> syncs = {
                {__NR_syncfs, EIO}, {__NR_fsync, EIO}, {__NR_fdatasync, EIO}, {__NR_sync, EIO}, {__NR_sync_file_range, EIO}};
            if (c.refused && !refuse_in_this_process(false, syncs)) _exit(77);
            std::vector<std::string> args = {"grid", "pic.pcx", "--cell", "160x100", "-o", "t/{i}.raw"};
            if (c.sync) args.insert(args.begin(), "--sync");
            _exit(run_cutter(dir, args).status);
        }
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        if (status == 77) GTEST_SKIP() << "cannot install a seccomp filter here";
        const std::vector<std::uint8_t> err = dir.read(".stderr");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(std::string(err.begin(), err.end()), c.err);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dir.read("t/" + std::to_string(i) + ".raw").size(), 16000u) << i;
    }
}
// An output of a cut list that does not fit is named with its line, as a line that
// fails its checks is; the lines before it are written, it and those after are not.
TEST(CutterListOnAFullDisk, NamesTheLineOfTheOutputThatDidNotFit) {
    if (!own_mounts()) GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    const char* twin = std::getenv("KELMOSA_TWIN");
    const std::string twin_saved = twin != nullptr ? twin : "";
    unsetenv("KELMOSA_TWIN");
    ScratchDir dir;
    dir.write("pic.pcx", picture(320, 200));
    dir.write_text("l.txt", "cut pic.pcx --rect 100x100+0+0 -o work/a.raw\n"
                            "cut pic.pcx --rect 320x200+0+0 -o work/b.raw\n"
                            "cut pic.pcx --rect 10x10+0+0 -o work/c.raw\n");
    const Work work{dir.file("work")};
    fs::create_directory(work.path);
    ASSERT_EQ(mount("tmpfs", work.path.c_str(), "tmpfs", 0, "size=256k"), 0);
    fill(work, 10);
    const RunResult run = run_cutter(dir, {"run", "l.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kelmosa-cut: l.txt:2: work/b.raw: No space left on device\n");
    EXPECT_EQ(work.names(), std::set<std::string>{"a.raw"});
    umount2(work.path.c_str(), MNT_DETACH);
    if (twin != nullptr) setenv("KELMOSA_TWIN", twin_saved.c_str(), 1);
}
}  // namespace ground
}  // namespace
