// The whole-file replace on its own: what a new name gets, what an abandoned
// replacement leaves, left temporary names, a file system without unnamed files,
// a disk with room for the new bytes only in place, and the batch of many files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"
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

// Runs `body` in a child with a mount namespace of its own, so a small file system
// can be mounted without root's mounts seeing it. 77: mounting is not allowed here.
int in_own_mounts(const std::function<int()>& body) {
    return in_child(
        [] { return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0; }, body);
}

TEST(FileReplace, ADiskWithRoomOnlyInPlaceIsWrittenInPlace) {
    ScratchDir dir;
    const std::string disk = dir.file("disk");
    std::filesystem::create_directory(disk);
    const int result = in_own_mounts([&] {
        // 16 pages: the old file takes 10, so the new one cannot be written beside it
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
        const std::string name = disk + "/big.spr";
        const std::vector<std::uint8_t> old_bytes(40000, 'o');
        const std::vector<std::uint8_t> new_bytes(40000, 'n');
        if (!write_whole_file(name, old_bytes.data(), old_bytes.size())) return 1;
        if (!write_whole_file(name, new_bytes.data(), new_bytes.size())) return 2;
        std::ifstream in(name, std::ios::binary);
        const std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return got == new_bytes && entries(disk) == 1 ? 0 : 3;
    });
    if (result == 77) GTEST_SKIP() << "cannot mount a small file system here (needs root and mount rights)";
    EXPECT_EQ(result, 0) << "1: the first write failed, 2: the replace failed, 3: wrong bytes or a file left";
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.insert(entry.path().filename());
    return out;
}

// What a killed save leaves: its new file under a temporary name. The next save into
// the folder removes it, but not one that a running save holds, nor a name of the
// user's that only looks alike.
TEST(FileReplace, TheNextSaveRemovesTemporaryNamesThatKilledSavesLeft) {
    ScratchDir dir;
    dir.write(".kelmosa-left0ne", {1});
    dir.write(".kelmosa-held0ne", {2});
    dir.write(".kelmosa-longer-name", {3});
    fs::create_directory(dir.file(".kelmosa-folder1"));
    const int held = open(dir.file(".kelmosa-held0ne").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::vector<std::uint8_t> bytes = {9};
    EXPECT_TRUE(write_whole_file(dir.file("a.spr"), bytes.data(), bytes.size()));
    close(held);
    EXPECT_EQ(names_in(dir.path),
              (std::set<std::string>{".kelmosa-held0ne", ".kelmosa-longer-name", ".kelmosa-folder1", "a.spr"}));
}

// Runs `body` in a child in which the kernel refuses unnamed files, as some file
// systems do.
int without_unnamed_files(const std::function<int()>& body) {
    return in_child(
        [] {
            sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
                // openat's flags: refuse the bit that O_TMPFILE adds to O_DIRECTORY
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
                BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
            return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                   prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
        },
        body);
}

TEST(FileReplace, WithoutUnnamedFilesAShortNameBesideStandsIn) {
    ScratchDir dir;
    dir.write("f.spr", {'O', 'L', 'D'});
    chmod(dir.file("f.spr").c_str(), 0640);
    const std::string name = dir.file("f.spr");
    const int result = without_unnamed_files([&] {
        if (open(dir.path.c_str(), O_TMPFILE | O_WRONLY, 0600) >= 0 || errno != EOPNOTSUPP) return 1;
        const std::vector<std::uint8_t> bytes(1000, 'n');
        FileReplacement r;
        if (!replace_begin(name, r) || r.in_place) return 2;
        // the new file stands beside the old one under a short name until it is whole
        const std::set<std::string> during = names_in(dir.path);
        if (during.size() != 2 || !during.contains("f.spr")) return 3;
        for (const std::string& n : during) {
            if (n != "f.spr" && (n.size() != 16 || n.rfind(".kelmosa-", 0) != 0)) return 4;
        }
        return replace_finish(r, bytes.data(), bytes.size()) ? 0 : 5;
    });
    if (result == 77) GTEST_SKIP() << "cannot install a seccomp filter here";
    ASSERT_EQ(result, 0) << "1: O_TMPFILE not refused, 2: no replacement beside, 3/4: not one short name, "
                            "5: the replace failed";
    EXPECT_EQ(dir.read("f.spr"), std::vector<std::uint8_t>(1000, 'n'));
    struct stat info {};
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"f.spr"});
}
using Bytes = std::vector<std::uint8_t>;

// Every name under `folder`, sub-folders included, that a replacement uses while it
// runs.
std::vector<std::string> temporaries_under(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".kelmosa-", 0) == 0) out.push_back(entry.path());
    }
    return out;
}

// A batch stops at its first file that cannot be whole: the files before it are
// written, it and the ones after keep what they held (or stay absent), and no
// temporary name is left, whichever step failed.
TEST(FileReplaceBatch, StopsAtTheFirstFileThatCannotBeWhole) {
    const Bytes old_bytes = {'O', 'L', 'D'};
    const struct {
        const char* name;
        const char* failing;  // the name that fails, "" for none
        int error;
    } cases[] = {
        {"all_written", "", 0},
        {"a_folder_fails_before_any_file_is_made", "sub", EISDIR},
        // written in place in its turn, after the files before it are under their names
        {"a_full_device_fails_while_naming", "full", ENOSPC},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directory(dir.file("sub"));
        dir.write("a.spr", old_bytes);
        dir.write("c.spr", old_bytes);
        fs::create_symlink("/dev/full", dir.file("full"));
        dir.write(".kelmosa-left0ne", {1});  // what a killed save left
        const std::vector<std::string> names = {"a.spr", "sub/b.spr", c.failing, "c.spr", "sub/d.spr"};
        std::vector<Bytes> contents;
        std::vector<WholeFile> files;
        for (std::size_t k = 0; k < names.size(); ++k) contents.push_back(Bytes(100 + k, static_cast<std::uint8_t>(k)));
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (!names[k].empty()) files.push_back({dir.file(names[k]), contents[k].data(), contents[k].size()});
        }
        errno = 0;
        const std::size_t whole = write_whole_files(files);
        const bool fails = *c.failing != '\0';
        EXPECT_EQ(whole, fails ? 2u : 4u) << c.name;
        if (fails) {
            EXPECT_EQ(errno, c.error) << c.name;
        }
        EXPECT_EQ(dir.read("a.spr"), contents[0]) << c.name;
        EXPECT_EQ(dir.read("sub/b.spr"), contents[1]) << c.name;
        EXPECT_EQ(dir.read("c.spr"), fails ? old_bytes : contents[3]) << c.name;
        EXPECT_EQ(dir.exists("sub/d.spr"), !fails) << c.name;
        EXPECT_TRUE(fs::is_symlink(dir.file("full"))) << c.name;
        EXPECT_EQ(temporaries_under(dir.path), std::vector<std::string>{}) << c.name;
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
