#include "platform/files/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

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

// A folder that cannot be read is still opened for its path, to make files in.
int open_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A new file in the name's folder, to be renamed over the name once complete.
bool open_beside(const std::string& name, const std::string& folder, const struct stat* old, bool scan,
                 FileReplacement& out) {
    const int folder_fd = open_folder(folder);
    if (folder_fd < 0) return false;
    // a new name gets what an ordinary create would give it (umask, default ACL);
    // a replaced file gets its old mode once its owner is set
    const mode_t mode = old != nullptr ? 0600 : 0666;
    FileReplacement r;
    r.folder_fd = folder_fd;
    r.target = name;
    if (scan) remove_left_temporaries(folder_fd);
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

// A rename is only lasting once its folder is on disk; a folder opened for its path
// alone cannot be synced.
bool sync_folder_of(int folder_fd) { return fsync(folder_fd) == 0 || errno == EBADF || errno == EINVAL; }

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

// The folder is synced here unless the caller syncs it once for several names.
bool put_under_name(FileReplacement& r, bool sync_folder) {
    const std::string base = base_of(r.target);
    if (r.unnamed) {
        struct stat info {};
        const bool replacing = fstatat(r.folder_fd, base.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!link_unnamed(r, base, replacing)) return false;
    }
    // empty when linked straight under its name; that new name needs the folder's sync too
    if (!r.link_name.empty()) {
        if (renameat(r.folder_fd, r.link_name.c_str(), r.folder_fd, base.c_str()) != 0) return false;
        r.link_name.clear();
    }
    return !sync_folder || sync_folder_of(r.folder_fd);
}

// Opens `name` for a new whole file; `scan` clears the folder's left temporary names
// first.
bool begin(const std::string& name, bool scan, FileReplacement& out) {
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
    if (open_beside(name, folder_of(name), exists ? &old : nullptr, scan, out)) return true;
    // no new file can be made beside it with all it was: write it in place
    return open_in_place(name, out);
}

// Writes the bytes of a file made beside its name. Where it runs out of room, it is
// dropped for the name itself, to be written by write_in_place. Nothing is done to a
// file written in place: its old bytes stay until its turn comes.
bool write_beside(FileReplacement& r, const void* bytes, std::size_t count) {
    if (r.in_place || write_all(r.fd, bytes, count)) return true;
    if (!no_room(errno)) return false;
    // room for the new bytes over the old ones, if not beside them
    const std::string name = r.target;
    replace_abandon(r);
    return open_in_place(name, r);
}

// Written over rather than truncated first, so that a file no larger than before
// needs no free room in place.
bool write_in_place(FileReplacement& r, const void* bytes, std::size_t count) {
    if (!write_all(r.fd, bytes, count)) return false;
    return !r.regular || (ftruncate(r.fd, static_cast<off_t>(count)) == 0 && fsync(r.fd) == 0);
}

// After write_beside and, for a file beside its name, its sync: puts the file under
// its name and closes it.
bool finish_written(FileReplacement& r, const void* bytes, std::size_t count, bool sync_folder) {
    bool ok = r.in_place ? write_in_place(r, bytes, count) : put_under_name(r, sync_folder);
    if (ok) {
        ok = close(r.fd) == 0 || errno == EINTR;
        r.fd = -1;  // closed, whatever close said
    }
    return ok;
}

}  // namespace

bool replace_begin(const std::string& name, FileReplacement& out) { return begin(name, true, out); }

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
    const bool ok =
        write_beside(r, bytes, count) && (r.in_place || fsync(r.fd) == 0) && finish_written(r, bytes, count, true);
    replace_abandon(r);
    return ok;
}

bool write_whole_file(const std::string& name, const void* bytes, std::size_t count) {
    FileReplacement r;
    return replace_begin(name, r) && replace_finish(r, bytes, count);
}

namespace {
// Files open at once in a batch, each with its folder: well inside the usual limit of
// 1024 descriptors.
constexpr std::size_t BATCH_FILES = 256;

// The files' folders, each once, in the order they first come.
std::vector<std::string> folders_of(const std::vector<WholeFile>& files, std::size_t from, std::size_t to) {
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (std::size_t k = from; k < to; ++k) {
        std::string folder = folder_of(files[k].name);
        if (seen.insert(folder).second) folders.push_back(std::move(folder));
    }
    return folders;
}

// Writes files [from, to) as write_whole_file would, but syncs the disk and each
// folder once for them all. Returns the first that is not whole, or `to`.
std::size_t write_batch(const std::vector<WholeFile>& files, std::size_t from, std::size_t to) {
    std::vector<FileReplacement> open_files(to - from);
    std::size_t end = to;  // the files from here on stay as they were
    int error = 0;
    const auto fail = [&](std::size_t k) {
        if (k < end) {
            end = k;
            error = errno;
        }
    };
    for (std::size_t k = from; k < end; ++k) {
        FileReplacement& r = open_files[k - from];
        if (!begin(files[k].name, false, r) || !write_beside(r, files[k].bytes, files[k].count)) fail(k);
    }
    // One sync of each file system takes every new file to the disk at once; each
    // file's own fsync then has little left to do but still reports its own errors.
    std::set<dev_t> synced;
    for (std::size_t k = from; k < end; ++k) {
        FileReplacement& r = open_files[k - from];
        struct stat info {};
        if (!r.in_place && fstat(r.fd, &info) == 0 && synced.insert(info.st_dev).second) syncfs(r.fd);
    }
    for (std::size_t k = from; k < end; ++k) {
        FileReplacement& r = open_files[k - from];
        if (!r.in_place && fsync(r.fd) != 0) fail(k);
    }
    for (std::size_t k = from; k < end; ++k) {
        if (!finish_written(open_files[k - from], files[k].bytes, files[k].count, false)) fail(k);
    }
    for (FileReplacement& r : open_files) replace_abandon(r);
    const std::size_t named = end;
    for (const std::string& folder : folders_of(files, from, named)) {
        int fd = open_folder(folder);
        if (fd < 0 || !sync_folder_of(fd)) {
            for (std::size_t k = from; k < named; ++k) {
                if (folder_of(files[k].name) == folder) fail(k);
            }
        }
        close_quietly(fd);
    }
    errno = error;
    return end;
}
}  // namespace

std::size_t write_whole_files(const std::vector<WholeFile>& files) {
    // what killed saves left is cleared once a folder, before any new file is made
    for (const std::string& folder : folders_of(files, 0, files.size())) {
        int fd = open_folder(folder);
        if (fd >= 0) remove_left_temporaries(fd);
        close_quietly(fd);
    }
    for (std::size_t from = 0; from < files.size(); from += BATCH_FILES) {
        const std::size_t to = std::min(files.size(), from + BATCH_FILES);
        const std::size_t end = write_batch(files, from, to);
        if (end < to) return end;
    }
    return files.size();
}
