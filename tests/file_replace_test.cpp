// The whole-file replace on its own: what a new name gets, what an abandoned
// replacement leaves, left temporary names, a file system without unnamed files, a
// full disk, an attribute that cannot be copied, and the batch of many files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"
#include "support/full_disk_saves.h"
#include "support/write_forms.h"
#include "support/refused_calls.h"
#include "support/run_binary.h"

namespace {
namespace fs = std::filesystem;

std::size_t entries(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(FileReplace, ANewNameGetsWhatAnOrdinaryCreateGives) {
    ScratchDir dir;
    const mode_t saved = umask(027);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const bool ok = write_whole_file(dir.file("new.spr"), bytes.data(), bytes.size());
    umask(saved);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dir.read("new.spr"), bytes);
    struct stat info {};
    ASSERT_EQ(stat(dir.file("new.spr").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path), 1u);
}

TEST(FileReplace, AnAbandonedReplacementLeavesTheOldFileAndNothingElse) {
    ScratchDir dir;
    dir.write("old.spr", {'O', 'L', 'D'});
    FileReplacement r;
    ASSERT_TRUE(replace_begin(dir.file("old.spr"), r));
    ASSERT_EQ(write(r.fd, "new bytes", 9), 9);
    replace_abandon(r);
    EXPECT_EQ(r.fd, -1);
    EXPECT_EQ(dir.read("old.spr"), (std::vector<std::uint8_t>{'O', 'L', 'D'}));
    EXPECT_EQ(entries(dir.path), 1u);
}

TEST(FileReplace, NamesThatAreNotFilesFailAtOnceWithTheirReason) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    mkfifo(dir.file("pipe").c_str(), 0666);
    const struct {
        std::string name;
        int error;
    } cases[] = {{dir.file("sub"), EISDIR},         {dir.file("pipe"), ENXIO},
                 {dir.file("none/x.spr"), ENOENT}, {"", ENOENT},
                 {dir.file("sub/"), EISDIR}};
    for (const auto& c : cases) {
        FileReplacement r;
        errno = 0;
        EXPECT_FALSE(replace_begin(c.name, r)) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
        EXPECT_EQ(r.fd, -1) << c.name;
    }
}

// Runs `body` in a child once `prepare` has set the child up; the child's status,
// or 77 when `prepare` could not.
int in_child(const std::function<bool()>& prepare, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(prepare() ? body() : 77);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using Bytes = std::vector<std::uint8_t>;

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.insert(entry.path().filename());
    return out;
}

Bytes read_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A disk of 16 pages, filled as each case says. What does not fit fails, and the
// files of its name and those after it are as they were; no temporary is left. A
// file written in place needs room only for what it grows by, which is reserved
// before its first byte is written: by fallocate, or where that is refused, by
// writing the part past its old end first.
TEST(FileReplace, ADiskWithoutRoomFailsTheSaveAndChangesNothing) {
    ScratchDir dir;
    const std::string disk = dir.file("disk");
    fs::create_directory(disk);
    for (const bool refuse_fallocate : {false, true}) {
        for (const Form form : FORMS) {
            for (const FullDiskSave& c : FULL_DISK_SAVES) {
                const std::string where =
                    std::string(c.name) + ", " + form_name(form) + (refuse_fallocate ? ", no fallocate" : "");
                const int result = in_child(
                    [&] {
                        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
                            return false;
                        }
                        return !refuse_fallocate || refuse_in_this_process(false, {{__NR_fallocate, EOPNOTSUPP}});
                    },
                    [&] {
                        for (const auto& [name, bytes] : c.old_files()) write_bytes(disk + "/" + name, bytes);
                        if (c.has_link() && symlink("real", (disk + "/link").c_str()) != 0) return 10;
                        if (write_in_form(form, c.new_files(disk + "/")) != c.whole) return 1;
                        std::set<std::string> names;
                        for (const auto& [name, bytes] : c.files_after()) {
                            if (read_bytes(disk + "/" + name) != bytes) return 2;
                            names.insert(name);
                        }
                        if (fs::is_symlink(disk + "/link")) names.insert("link");
                        return names_in(disk) == names ? 0 : 3;
                    });
                if (result == 77) GTEST_SKIP() << "cannot mount a small file system or filter calls here";
                EXPECT_EQ(result, 0) << where << " (1: not the files expected were written, 2: wrong bytes, "
                                     << "3: a file left or missing, 10: no link)";
            }
        }
    }
}

// What a killed save leaves: its new file under a temporary name that carries the
// name it was for. The next save of that name removes it, but not one that a running
// save holds, nor a temporary of another name, nor a name of the user's that only
// looks alike.
TEST(FileReplace, ASaveRemovesOnlyTheTemporariesItsOwnNameLeft) {
    ScratchDir dir;
    const std::vector<std::string> kept = {".a.spr.kelmosa-held01", ".b.spr.kelmosa-left01", ".kelmosa-history",
                                           ".kelmosa-left0ne",     ".a.spr.kelmosa-LEFT01", ".a.spr.kelmosa-left0",
                                           ".a.spr.kelmosa-dir001"};
    for (const std::string& name : kept) {
        if (name != ".a.spr.kelmosa-dir001") dir.write(name, {2});
    }
    fs::create_directory(dir.file(".a.spr.kelmosa-dir001"));
    dir.write(".a.spr.kelmosa-left01", {1});
    dir.write(".a.spr.kelmosa-9x9x9x", {1});
    const int held = open(dir.file(".a.spr.kelmosa-held01").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const Form form : FORMS) {
        const Bytes bytes = {9};
        EXPECT_EQ(write_in_form(form, {{dir.file("a.spr"), bytes}}), 1u) << form_name(form);
        std::set<std::string> expected(kept.begin(), kept.end());
        expected.insert("a.spr");
        EXPECT_EQ(names_in(dir.path), expected) << form_name(form);
        dir.write(".a.spr.kelmosa-left01", {1});
    }
    close(held);
}

TEST(FileReplace, ATemporaryNameFitsWhereverItsNameDoes) {
    EXPECT_EQ(temporary_stem("dog1.spr"), ".dog1.spr.kelmosa-");
    const std::string fits(239, 'a');
    EXPECT_EQ(temporary_stem(fits), "." + fits + ".kelmosa-");
    std::string one(255, 'b');
    std::string other = one;
    other.back() = 'c';
    EXPECT_EQ(temporary_stem(one).size() + 6, 255u);
    EXPECT_NE(temporary_stem(one), temporary_stem(other));
    // a UTF-8 character is kept whole or dropped, never cut
    std::string accented;
    while (accented.size() < 250) accented += "\xc3\xa9";
    const std::string stem = temporary_stem(accented);
    EXPECT_LE(stem.size() + 6, 255u);
    EXPECT_EQ(stem.substr(1, stem.find('~') - 1).size() % 2, 0u) << stem;
    for (const std::string& base : {fits, one, accented}) {
        ScratchDir dir;
        const Bytes bytes = {1, 2};
        for (const Form form : FORMS) {
            EXPECT_EQ(write_in_form(form, {{dir.file(base), bytes}}), 1u) << base.size() << " " << form_name(form);
            EXPECT_EQ(names_in(dir.path), std::set<std::string>{base});
        }
    }
}

// Runs `body` in a child in which the kernel refuses unnamed files, as some file
// systems do.
int without_unnamed_files(const std::function<int()>& body) {
    return in_child([] { return refuse_in_this_process(true); }, body);
}

TEST(FileReplace, WithoutUnnamedFilesATemporaryOfItsNameStandsIn) {
    ScratchDir dir;
    dir.write("f.spr", {'O', 'L', 'D'});
    chmod(dir.file("f.spr").c_str(), 0640);
    const std::string name = dir.file("f.spr");
    const int result = without_unnamed_files([&] {
        if (open(dir.path.c_str(), O_TMPFILE | O_WRONLY, 0600) >= 0 || errno != EOPNOTSUPP) return 1;
        const std::vector<std::uint8_t> bytes(1000, 'n');
        FileReplacement r;
        if (!replace_begin(name, r) || r.in_place) return 2;
        // the new file stands beside the old one under a temporary name of its own
        const std::set<std::string> during = names_in(dir.path);
        if (during.size() != 2 || !during.contains("f.spr")) return 3;
        for (const std::string& n : during) {
            if (n != "f.spr" && (n.size() != 21 || n.rfind(".f.spr.kelmosa-", 0) != 0)) return 4;
        }
        return replace_finish(r, bytes.data(), bytes.size()) ? 0 : 5;
    });
    if (result == 77) GTEST_SKIP() << "cannot install a seccomp filter here";
    ASSERT_EQ(result, 0) << "1: O_TMPFILE not refused, 2: no replacement beside, 3/4: not one temporary of its "
                            "name, 5: the replace failed";
    EXPECT_EQ(dir.read("f.spr"), std::vector<std::uint8_t>(1000, 'n'));
    struct stat info {};
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"f.spr"});
}

// An attribute that cannot be given to a new file keeps the file where it is: the
// save goes in place, and the attribute stays with it.
TEST(FileReplace, AnAttributeThatCannotBeCopiedSendsTheSaveInPlace) {
    ScratchDir dir;
    const std::string name = dir.file("f.spr");
    dir.write("f.spr", {'O', 'L', 'D'});
    if (setxattr(name.c_str(), "user.tag", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    struct stat before {};
    ASSERT_EQ(stat(name.c_str(), &before), 0);
    const int result = in_child([] { return refuse_in_this_process(false, {{__NR_fsetxattr, EPERM}}); },
                                [&] {
                                    const Bytes bytes(100, 'n');
                                    return write_whole_file(name, bytes.data(), bytes.size()) ? 0 : 1;
                                });
    if (result == 77) GTEST_SKIP() << "cannot install a seccomp filter here";
    ASSERT_EQ(result, 0);
    EXPECT_EQ(dir.read("f.spr"), Bytes(100, 'n'));
    struct stat after {};
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    char value[8] = {};
    EXPECT_EQ(getxattr(name.c_str(), "user.tag", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"f.spr"});
}

// Every name under `folder`, sub-folders included, that a replacement uses while it
// runs.
std::vector<std::string> temporaries_under(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(".kelmosa-") != std::string::npos) out.push_back(entry.path());
    }
    return out;
}

// A batch stops at its first file that cannot be whole: the files before it are
// written, it and the ones after keep what they held (or stay absent: a link to
// nowhere after it makes no file), and no temporary name is left, whichever step
// failed.
TEST(FileReplaceBatch, StopsAtTheFirstFileThatCannotBeWhole) {
    const Bytes old_bytes = {'O', 'L', 'D'};
    const struct {
        const char* name;
        const char* failing;  // the name that fails, "" for none
        int error;
    } cases[] = {
        {"all_written", "", 0},
        {"a_folder", "sub", EISDIR},
        {"a_full_device_written_in_place", "full", ENOSPC},
    };
    for (const bool durable : {false, true}) {
        for (const auto& c : cases) {
            const std::string where = std::string(c.name) + (durable ? ", durable" : "");
            ScratchDir dir;
            fs::create_directory(dir.file("sub"));
            dir.write("a.spr", old_bytes);
            dir.write("c.spr", old_bytes);
            fs::create_symlink("/dev/full", dir.file("full"));
            fs::create_symlink("d_target.spr", dir.file("sub/d.spr"));
            dir.write(".a.spr.kelmosa-left01", {1});  // what a killed save of a.spr left
            const std::vector<std::string> names = {"a.spr", "sub/b.spr", c.failing, "c.spr", "sub/d.spr"};
            std::vector<Bytes> contents;
            std::vector<WholeFile> files;
            for (std::size_t k = 0; k < names.size(); ++k) contents.push_back(Bytes(100 + k, static_cast<std::uint8_t>(k)));
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (!names[k].empty()) files.push_back({dir.file(names[k]), contents[k].data(), contents[k].size()});
            }
            errno = 0;
            const std::size_t whole = write_whole_files(files, durable);
            const bool fails = *c.failing != '\0';
            EXPECT_EQ(whole, fails ? 2u : 4u) << where;
            if (fails) {
                EXPECT_EQ(errno, c.error) << where;
            }
            EXPECT_EQ(dir.read("a.spr"), contents[0]) << where;
            EXPECT_EQ(dir.read("sub/b.spr"), contents[1]) << where;
            EXPECT_EQ(dir.read("c.spr"), fails ? old_bytes : contents[3]) << where;
            EXPECT_EQ(dir.exists("sub/d_target.spr"), !fails) << where;
            EXPECT_TRUE(fs::is_symlink(dir.file("full"))) << where;
            EXPECT_TRUE(fs::is_symlink(dir.file("sub/d.spr"))) << where;
            EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{}) << where;
        }
    }
}

// What the single form keeps, the batch keeps: a replaced file's mode, a link and
// every name of a file of several names, written where they are.
TEST(FileReplaceBatch, KeepsModesAndLinksAsOneFileAtATimeDoes) {
    ScratchDir dir;
    dir.write("kept.spr", {1});
    chmod(dir.file("kept.spr").c_str(), 0604);
    dir.write("target.spr", {2});
    fs::create_symlink("target.spr", dir.file("link.spr"));
    dir.write("first.spr", {3});
    fs::create_hard_link(dir.file("first.spr"), dir.file("second.spr"));
    const Bytes bytes = {7, 7, 7};
    std::vector<WholeFile> files;
    for (const char* name : {"kept.spr", "link.spr", "first.spr"}) files.push_back({dir.file(name), bytes.data(), 3});
    ASSERT_EQ(write_whole_files(files), files.size());
    struct stat info {};
    ASSERT_EQ(stat(dir.file("kept.spr").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.spr")));
    for (const char* name : {"kept.spr", "target.spr", "first.spr", "second.spr"}) EXPECT_EQ(dir.read(name), bytes) << name;
    EXPECT_EQ(fs::hard_link_count(dir.file("first.spr")), 2u);
    EXPECT_EQ(entries(dir.path), 5u);
}

// More files than a batch holds open at once, all in one folder.
TEST(FileReplaceBatch, WritesMoreFilesThanItHoldsOpenAtOnce) {
    ScratchDir dir;
    std::vector<Bytes> contents;
    std::vector<WholeFile> files;
    for (int k = 0; k < 600; ++k) contents.push_back({static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8)});
    for (int k = 0; k < 600; ++k) files.push_back({dir.file(std::to_string(k)), contents[k].data(), 2});
    ASSERT_EQ(write_whole_files(files), files.size());
    int wrong = 0;
    for (int k = 0; k < 600; ++k) wrong += dir.read(std::to_string(k)) != contents[k];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(entries(dir.path), 600u);
}
}  // namespace

namespace {
// A durable batch checks what its one sync of the file system says. Where it fails,
// each file is synced on its own to find the first that failed, and the batch names
// that one, or its first file when no file says so; without durable, nothing is
// synced and nothing can fail there.
TEST(FileReplaceBatch, ADurableBatchNamesTheFirstFileThatDidNotReachTheDisk) {
    const struct {
        const char* name;
        std::vector<RefusedCall> refused;
        bool durable;
        std::size_t on_disk;
    } cases[] = {
        {"synced", {}, true, 3},
        {"not_asked_to_sync", {{__NR_syncfs, EIO}, {__NR_fsync, EIO}}, false, 3},
        {"the_file_system_fails_but_no_file_does", {{__NR_syncfs, EIO}}, true, 0},
        {"the_file_system_and_each_file_fail", {{__NR_syncfs, EIO}, {__NR_fsync, EIO}}, true, 0},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const int result = in_child([&] { return refuse_in_this_process(false, c.refused); },
                                    [&] {
                                        const Bytes bytes = {1, 2, 3};
                                        std::vector<WholeFile> files;
                                        for (const char* name : {"a.spr", "b.spr", "c.spr"}) {
                                            files.push_back({dir.file(name), bytes.data(), bytes.size()});
                                        }
                                        errno = 0;
                                        const std::size_t on_disk = write_whole_files(files, c.durable);
                                        if (on_disk != c.on_disk) return 1;
                                        return on_disk == files.size() || errno == EIO ? 0 : 2;
                                    });
        if (result == 77) GTEST_SKIP() << "cannot install a seccomp filter here";
        EXPECT_EQ(result, 0) << c.name << " (1: not the file expected named, 2: not the error)";
        EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"a.spr", "b.spr", "c.spr"})) << c.name;
    }
}
}  // namespace
