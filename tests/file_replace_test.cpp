// The whole-file replace on its own: what a new name gets, what an abandoned
// replacement leaves, and a disk with room for the new bytes only in place.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/run_binary.h"

namespace {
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

// Runs `body` in a child with a mount namespace of its own, so a small file system
// can be mounted without root's mounts seeing it. 77: mounting is not allowed here.
int in_own_mounts(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
}  // namespace
