#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
constexpr mode_t PERMISSION_BITS = 07777;
constexpr int NAME_TRIES = 16;

bool no_room(int error) { return error == ENOSPC || error == EDQUOT; }

// Closes fd without letting close() change errno.
void close_quietly(int& fd) {
    if (fd < 0) return;
    const int saved = errno;
    close(fd);
    errno = saved;
    fd = -1;
}

const char TEMPORARY_PREFIX[] = ".kelmosa-";
constexpr std::size_t TEMPORARY_LENGTH = 16;

// A short name of fixed length, so that any name the folder accepts can be saved.
std::string temporary_name() {
    static const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t made = 0;
    std::uint8_t noise[7] = {};
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
        // not secret, only unlikely to clash; the O_EXCL and link retries handle a clash
        const auto seed = (static_cast<std::uint64_t>(getpid()) << 20 ^ ++made) * 0x9E3779B97F4A7C15u;
        for (std::size_t i = 0; i < sizeof noise; ++i) noise[i] = static_cast<std::uint8_t>(seed >> (8 * i));
    }
    std::string name = TEMPORARY_PREFIX;
    for (const std::uint8_t n : noise) name += ALPHABET[n % (sizeof ALPHABET - 1)];
    return name;
}

bool write_all(int fd, const void* bytes, std::size_t count) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t wrote = write(fd, at, count);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        at += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// Only regular files and character devices take a whole file's bytes.
bool writable_kind(mode_t mode) {
    if (S_ISREG(mode) || S_ISCHR(mode)) return true;
    errno = S_ISDIR(mode) ? EISDIR : ENXIO;
    return false;
}

// The ordinary open through the name: the kernel follows links under its own rules
// and checks the rights. O_NONBLOCK keeps a FIFO from holding the program up; the
// kind is then checked on what was opened.
bool open_in_place(const std::string& name, FileReplacement& out) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !writable_kind(info.st_mode)) {
        int doomed = fd;
        close_quietly(doomed);
        return false;
    }
    out = FileReplacement{};
    out.fd = fd;
    out.target = name;
    out.in_place = true;
    out.regular = S_ISREG(info.st_mode);
    return true;
}

// Gives the new file the old one's owner, group and mode, and checks that they took:
// a setgid bit can be dropped silently.
bool keep_what_it_was(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (fchmod(fd, old.st_mode & PERMISSION_BITS) != 0 || fstat(fd, &now) != 0) return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & PERMISSION_BITS) == (old.st_mode & PERMISSION_BITS);
}

// A new file is locked from the moment it is made until it is under its name, so
// that a temporary name left by a killed save can be told from a save still
// running. Where the file system has no locks, nobody can take the lock either, and
// no temporary name is then removed as left over.
bool lock_new_file(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

bool lock_unused_file(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool temporary(const char* name) {
    return std::strlen(name) == TEMPORARY_LENGTH &&
           std::strncmp(name, TEMPORARY_PREFIX, sizeof TEMPORARY_PREFIX - 1) == 0;
}

// Removes the temporary names that killed saves left in the folder: a kill between
// the link and the rename leaves one. A name is only removed while it still names
// the unlocked file that was checked; no save ever renames onto such a name.
void remove_left_temporaries(int folder_fd) {
    const int listing = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return;
    }
    const int saved = errno;
    while (const dirent* entry = readdir(dir)) {
        if (!temporary(entry->d_name)) continue;
        const int fd = openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lock_unused_file(fd) &&
            fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev) {
            unlinkat(folder_fd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
    errno = saved;
}

int open_named_beside(int folder_fd, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        name = temporary_name();
        const int fd = openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        struct stat opened {};
        struct stat named {};
        // still ours once locked: a cleaner may have taken it in between
        if (lock_new_file(fd) && fstat(fd, &opened) == 0 &&
            fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino) {
            return fd;
        }
        close(fd);
    }
    name.clear();
    errno = EEXIST;
    return -1;
}

// A new file in the name's folder, to be renamed over the name once complete.
bool open_beside(const std::string& name, const std::string& folder, const struct stat* old,
                 FileReplacement& out) {
    int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) folder_fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return false;
    // a new name gets what an ordinary create would give it (umask, default ACL);
    // a replaced file gets its old mode once its owner is set
    const mode_t mode = old != nullptr ? 0600 : 0666;
    FileReplacement r;
    r.folder_fd = folder_fd;
    r.target = name;
    remove_left_temporaries(folder_fd);
    r.fd = openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    r.unnamed = r.fd >= 0;
    if (r.unnamed) lock_new_file(r.fd);  // nobody else can reach an unnamed file
    if (r.fd < 0) r.fd = open_named_beside(folder_fd, mode, r.link_name);
    if (r.fd < 0 || (old != nullptr && !keep_what_it_was(r.fd, *old))) {
        replace_abandon(r);
        return false;
    }
    r.regular = true;
    out = std::move(r);
    return true;
}

std::string base_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string folder_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// Gives an unnamed file a name in its folder: straight under the target's name when
// there was none, else under a temporary one that is then renamed over it.
bool link_unnamed(FileReplacement& r, const std::string& base, bool replacing) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", r.fd);
    const auto link_as = [&](const std::string& name) {
        if (linkat(AT_FDCWD, proc_path, r.folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) return false;
        return linkat(r.fd, "", r.folder_fd, name.c_str(), AT_EMPTY_PATH) == 0;
    };
    if (!replacing && link_as(base)) return true;
    if (!replacing && errno != EEXIST) return false;
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        r.link_name = temporary_name();
        if (link_as(r.link_name)) return true;
        if (errno != EEXIST) break;
    }
    r.link_name.clear();
    return false;
}

bool put_under_name(FileReplacement& r) {
    const std::string base = base_of(r.target);
    if (r.unnamed) {
        struct stat info {};
        const bool replacing = fstatat(r.folder_fd, base.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!link_unnamed(r, base, replacing)) return false;
        if (r.link_name.empty()) return true;  // linked straight under its name
    }
    if (renameat(r.folder_fd, r.link_name.c_str(), r.folder_fd, base.c_str()) != 0) return false;
    r.link_name.clear();
    // the rename is only lasting once the folder is on disk; a folder opened for its
    // path alone cannot be synced
    return fsync(r.folder_fd) == 0 || errno == EBADF || errno == EINVAL;
}
}  // namespace

bool replace_begin(const std::string& name, FileReplacement& out) {
    out = FileReplacement{};
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat old {};
    const bool exists = lstat(name.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISLNK(old.st_mode) && !writable_kind(old.st_mode)) return false;
    // a link, a device, or a file of several names is what it is only through its
    // name: rewrite it there
    if (exists && (!S_ISREG(old.st_mode) || old.st_nlink != 1)) return open_in_place(name, out);
    const std::string base = base_of(name);
    if (base.empty() || base == "." || base == "..") {
        errno = EISDIR;
        return false;
    }
    if (open_beside(name, folder_of(name), exists ? &old : nullptr, out)) return true;
    // no new file can be made beside it with all it was: write it in place
    return open_in_place(name, out);
}

void replace_abandon(FileReplacement& r) {
    close_quietly(r.fd);
    if (!r.link_name.empty() && r.folder_fd >= 0) {
        const int saved = errno;
        unlinkat(r.folder_fd, r.link_name.c_str(), 0);
        errno = saved;
    }
    close_quietly(r.folder_fd);
    r = FileReplacement{};
}

bool replace_finish(FileReplacement& r, const void* bytes, std::size_t count) {
    bool ok = write_all(r.fd, bytes, count);
    if (!ok && !r.in_place && no_room(errno)) {
        // room for the new bytes over the old ones, if not beside them
        const std::string name = r.target;
        replace_abandon(r);
        if (!open_in_place(name, r)) return false;
        ok = write_all(r.fd, bytes, count);
    }
    // written over rather than truncated first, so that a file no larger than before
    // needs no free room in place
    if (ok && r.in_place && r.regular) ok = ftruncate(r.fd, static_cast<off_t>(count)) == 0;
    if (ok && r.regular) ok = fsync(r.fd) == 0;
    if (ok && !r.in_place) ok = put_under_name(r);
    if (ok) {
        ok = close(r.fd) == 0 || errno == EINTR;
        r.fd = -1;  // closed, whatever close said
    }
    replace_abandon(r);
    return ok;
}

bool write_whole_file(const std::string& name, const void* bytes, std::size_t count) {
    FileReplacement r;
    return replace_begin(name, r) && replace_finish(r, bytes, count);
}
