// Writing one output file: beside its name, then moved into place once complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cut/file_io.h"

namespace fs = std::filesystem;

namespace {
bool write_all(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string in_place(const std::string& path, const Bytes& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const bool whole = write_all(fd, bytes);
    const int saved = errno;
    if (close(fd) != 0 || !whole) return std::strerror(whole ? errno : saved);
    return {};
}
}  // namespace

std::string write_output(const std::string& path, const Bytes& bytes) {
    const fs::path target(path);
    std::error_code error;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
        if (error) return "cannot make its folder: " + error.message();
    }
    struct stat old {};
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return "is a folder";
    // a device or a pipe cannot be replaced, only written
    if (exists && !S_ISREG(old.st_mode)) return in_place(path, bytes);

    std::string temp = (target.has_parent_path() ? target.parent_path() / "" : fs::path()).string() + "." +
                       target.filename().string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    mode_t mode = old.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = write_all(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (ok && exists) (void)!fchown(fd, old.st_uid, old.st_gid);  // kept where we may
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return {};
    if (saved == 0) saved = errno;
    unlink(temp.c_str());
    return std::strerror(saved);
}
