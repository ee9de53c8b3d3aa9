#include "platform/files/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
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

// One seed a process, so that a name costs no system call.
std::string noise() {
    static std::uint64_t state = [] {
        std::uint64_t seed = 0;
        if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
            seed = static_cast<std::uint64_t>(getpid()) << 32 ^ static_cast<std::uint64_t>(time(nullptr));
        }
        return seed | 1;
    }();
    return temporary_noise(state);
}

bool write_all(int fd, const void* bytes, std::size_t count, off_t at_offset = -1) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t wrote = at_offset < 0 ? write(fd, at, count) : pwrite(fd, at, count, at_offset);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        at += wrote;
        count -= static_cast<std::size_t>(wrote);
        if (at_offset >= 0) at_offset += wrote;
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
// and checks the rights. Nothing is created or cut here: a name that does not exist
// (a link to nowhere) is made by the open, and removed again should the save fail.
// O_NONBLOCK keeps a FIFO from holding the program up; the kind is then checked on
// what was opened.
bool open_in_place(const std::string& name, FileReplacement& out) {
    constexpr int FLAGS = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool created = false;
    int fd = open(name.c_str(), FLAGS);
    if (fd < 0 && errno == ENOENT) {
        fd = open(name.c_str(), FLAGS | O_CREAT, 0666);
        created = fd >= 0;
    }
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !writable_kind(info.st_mode)) {
        close_quietly(fd);
        return false;
    }
    out = FileReplacement{};
    out.fd = fd;
    out.target = name;
    out.in_place = true;
    out.regular = S_ISREG(info.st_mode);
    out.created = created && out.regular && info.st_size == 0;
    out.old_size = info.st_size;
    return true;
}

// Removes the file an in-place open made, found through its descriptor, while the
// name still holds that file.
void remove_created(const FileReplacement& r) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", r.fd);
    char path[4096];
    const ssize_t length = readlink(proc_path, path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    struct stat opened {};
    struct stat named {};
    if (fstat(r.fd, &opened) == 0 && lstat(path, &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
        unlink(path);
    }
}

// The names of a file's extended attributes. A file system without them has none.
bool attribute_names(const char* path, std::vector<std::string>& out) {
    out.clear();
    std::vector<char> list;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = llistxattr(path, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        if (size == 0) return true;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = llistxattr(path, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue;  // grew in between
        if (got < 0) return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            out.emplace_back(list.data() + at);
            at += out.back().size() + 1;
        }
        return true;
    }
    errno = ERANGE;
    return false;
}

bool attribute_value(const char* path, int fd, const std::string& key, std::vector<char>& out) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size =
            path != nullptr ? lgetxattr(path, key.c_str(), nullptr, 0) : fgetxattr(fd, key.c_str(), nullptr, 0);
        if (size < 0) return false;
        out.resize(static_cast<std::size_t>(size));
        if (size == 0) return true;
        const ssize_t got = path != nullptr ? lgetxattr(path, key.c_str(), out.data(), out.size())
                                            : fgetxattr(fd, key.c_str(), out.data(), out.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        out.resize(static_cast<std::size_t>(got));
        return true;
    }
    errno = ERANGE;
    return false;
}

const char ACCESS_ACL[] = "system.posix_acl_access";

// Whether a new file in the folder is given an ACL from the folder's default one;
// `known` keeps the answer for a folder's next file (-1 while not asked).
bool gives_acl(int folder_fd, int* known) {
    if (known != nullptr && *known >= 0) return *known == 1;
    const bool gives = fgetxattr(folder_fd, "system.posix_acl_default", nullptr, 0) >= 0 || errno == EBADF;
    if (known != nullptr) *known = gives ? 1 : 0;
    return gives;
}

// Gives the new file the old one's extended attributes: an ACL that the folder's
// default gave the new file goes, where the old file had none. A security label the
// new file already holds as the old one did is left as it is.
bool keep_attributes(const std::string& old_name, int fd, bool acl_given) {
    std::vector<std::string> keys;
    if (!attribute_names(old_name.c_str(), keys)) return false;
    std::vector<char> value;
    std::vector<char> now;
    for (const std::string& key : keys) {
        if (!attribute_value(old_name.c_str(), -1, key, value)) return false;
        if (key.rfind("security.", 0) == 0 && attribute_value(nullptr, fd, key, now) && now == value) continue;
        if (fsetxattr(fd, key.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    if (acl_given && std::find(keys.begin(), keys.end(), ACCESS_ACL) == keys.end()) {
        return fremovexattr(fd, ACCESS_ACL) == 0 || errno == ENODATA || errno == ENOTSUP;
    }
    return true;
}

// Gives the new file the old one's owner, group, attributes and mode, and checks what
// can fail unsaid: a chown that does not fail has given both, but a set-ID bit can be
// dropped silently. The mode comes after the ACL: with an ACL, the group's bits are
// its mask, and a mode set alone would widen the group's rights to it.
bool keep_what_it_was(int fd, const struct stat& old, const std::string& old_name, bool acl_given,
                      NewOwner* new_owner) {
    struct stat now {};
    // a process's new files in one folder all get one owner and group: asked once
    if (new_owner == nullptr || !new_owner->known) {
        if (fstat(fd, &now) != 0) return false;
        if (new_owner != nullptr) *new_owner = {true, now.st_uid, now.st_gid};
    } else {
        now.st_uid = new_owner->uid;
        now.st_gid = new_owner->gid;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (!keep_attributes(old_name, fd, acl_given) || fchmod(fd, old.st_mode & PERMISSION_BITS) != 0) return false;
    // only the set-ID bits can be dropped without an error
    if ((old.st_mode & (S_ISUID | S_ISGID)) == 0) return true;
    return fstat(fd, &now) == 0 && (now.st_mode & PERMISSION_BITS) == (old.st_mode & PERMISSION_BITS);
}

// A file under a temporary name is locked for as long as it has that name, so that a
// name left by a killed save can be told from a save still running. Where the file
// system has no locks, nobody can take the lock either, and no temporary name is
// then removed as left over.
bool lock_new_file(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

bool lock_unused_file(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

using Temporaries = std::map<std::string, std::vector<std::string>>;

// The temporary names in the folder, by their stem.
Temporaries temporaries_in(int folder_fd) {
    Temporaries found;
    const int listing = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return found;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return found;
    }
    while (const dirent* entry = readdir(dir)) {
        std::string stem = stem_of_temporary(entry->d_name);
        if (!stem.empty()) found[std::move(stem)].emplace_back(entry->d_name);
    }
    closedir(dir);
    return found;
}

// Removes the temporary names that killed saves of `base` left: a kill while the new
// file has its temporary name leaves one. A name is only removed while it still
// names the unlocked file that was checked.
void remove_left_temporaries(int folder_fd, Temporaries& found, const std::string& base) {
    const auto of_base = found.find(temporary_stem(base));
    if (of_base == found.end()) return;
    const int saved = errno;
    for (const std::string& name : of_base->second) {
        const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lock_unused_file(fd) &&
            fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev) {
            unlinkat(folder_fd, name.c_str(), 0);
        }
        close(fd);
    }
    found.erase(of_base);
    errno = saved;
}

int open_named_beside(int folder_fd, const std::string& base, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        name = temporary_stem(base) + noise();
        const int fd = openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        struct stat opened {};
        struct stat named {};
        // still ours once locked: a cleaner may have taken it in between
        if (lock_new_file(fd) && fstat(fd, &opened) == 0 &&
            fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino) {
            return fd;
        }
        close(fd);
        errno = EEXIST;
    }
    name.clear();
    return -1;
}

// A folder that cannot be read is still opened for its path, to make files in.
int open_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

// How a replacement may use its folder's descriptor: its own to close when `owned`;
// `default_acl` keeps what gives_acl found for the folder, where it is kept.
struct FolderUse {
    bool owned = false;
    int* default_acl = nullptr;
    NewOwner* new_owner = nullptr;  // what a new file there is given, where it is kept
};

// The folder of a name, opened, with the temporaries a killed save of its name left
// removed.
using FolderFor = std::function<int(const std::string& folder, const std::string& base, FolderUse& use)>;

// A new file in the name's folder, to be put under the name once complete. False with
// the replacement `r` ended; `fatal` when no new file fits, so that nothing else may
// be tried.
bool open_beside(const std::string& name, const struct stat* old, const FolderFor& folder_for, FileReplacement& out,
                 bool& fatal) {
    FileReplacement r;
    FolderUse use;
    r.folder_fd = folder_for(folder_of(name), base_of(name), use);
    r.owns_folder = use.owned;
    if (r.folder_fd < 0) return false;
    r.target = name;
    r.replacing = old != nullptr;
    // a new name gets what an ordinary create would give it (umask, default ACL);
    // a replaced file gets its old mode once its owner is set
    const mode_t mode = old != nullptr ? 0600 : 0666;
    r.fd = openat(r.folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    r.unnamed = r.fd >= 0;
    if (!r.unnamed && !no_room(errno)) r.fd = open_named_beside(r.folder_fd, base_of(name), mode, r.link_name);
    fatal = r.fd < 0 && no_room(errno);
    if (r.fd < 0 ||
        (old != nullptr && !keep_what_it_was(r.fd, *old, name, gives_acl(r.folder_fd, use.default_acl), use.new_owner))) {
        replace_abandon(r);
        return false;
    }
    out = std::move(r);
    return true;
}

// A rename is only lasting once its folder is on disk; a folder opened for its path
// alone cannot be synced.
bool sync_folder_of(int folder_fd) { return fsync(folder_fd) == 0 || errno == EBADF || errno == EINVAL; }

bool link_unnamed_as(const FileReplacement& r, const std::string& name) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", r.fd);
    if (linkat(AT_FDCWD, proc_path, r.folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST || no_room(errno)) return false;
    return linkat(r.fd, "", r.folder_fd, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Puts a complete new file under its name: an unnamed one straight under it when the
// name is free, else under a temporary name, locked, that is then renamed over it.
bool put_under_name(FileReplacement& r) {
    const std::string base = base_of(r.target);
    if (r.unnamed) {
        if (!r.replacing && link_unnamed_as(r, base)) return true;
        if (!r.replacing && errno != EEXIST) return false;
        lock_new_file(r.fd);
        for (int attempt = 0; attempt < NAME_TRIES && r.link_name.empty(); ++attempt) {
            const std::string name = temporary_stem(base) + noise();
            if (link_unnamed_as(r, name)) r.link_name = name;
            else if (errno != EEXIST) return false;
        }
        if (r.link_name.empty()) return false;
    }
    if (renameat(r.folder_fd, r.link_name.c_str(), r.folder_fd, base.c_str()) != 0) return false;
    r.link_name.clear();
    return true;
}

// Opens `name` for a new whole file: beside it where it is a regular file of one
// name, or a new name; else, or where no new file can have all it was, in place.
bool begin(const std::string& name, const FolderFor& folder_for, FileReplacement& out) {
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
    bool fatal = false;
    if (open_beside(name, exists ? &old : nullptr, folder_for, out, fatal)) return true;
    if (fatal) return false;
    // no new file can be made beside it with all it was (a read-only or sticky folder,
    // an owner that cannot be given, attributes that cannot be copied): in place
    return open_in_place(name, out);
}

// The whole new size is reserved in the file before its first byte is written, so
// that a disk without room for it changes nothing. Where the file system reserves
// nothing, the part past the old end is written first, and cut off again should it
// not fit. Then the rest, then the file is cut to its new length.
bool write_in_place(FileReplacement& r, const void* bytes, std::size_t count) {
    if (!r.regular) return write_all(r.fd, bytes, count);  // a device takes its bytes as they come
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    const auto length = static_cast<off_t>(count);
    std::size_t head = count;
    if (count > 0 && fallocate(r.fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return false;
        if (length > r.old_size) {
            head = static_cast<std::size_t>(r.old_size);
            if (!write_all(r.fd, at + head, count - head, r.old_size)) {
                // the old length back: only the part past it was written
                const int error = errno;
                while (ftruncate(r.fd, r.old_size) != 0 && errno == EINTR) {
                }
                errno = error;
                return false;
            }
        }
    }
    if (!write_all(r.fd, at, head, 0)) return false;
    return length >= r.old_size || ftruncate(r.fd, length) == 0;
}

// Closes a file whose bytes are in place, keeping what close says.
bool close_written(FileReplacement& r) {
    const bool ok = close(r.fd) == 0 || errno == EINTR;
    r.fd = -1;  // closed, whatever close said
    if (ok) r.created = false;
    return ok;
}

FolderFor folder_scanned_once() {
    return [](const std::string& folder, const std::string& base, FolderUse& use) {
        const int fd = open_folder(folder);
        if (fd >= 0) {
            Temporaries found = temporaries_in(fd);
            remove_left_temporaries(fd, found, base);
        }
        use.owned = true;
        return fd;
    };
}
}  // namespace

bool replace_begin(const std::string& name, FileReplacement& out) { return begin(name, folder_scanned_once(), out); }

void replace_abandon(FileReplacement& r) {
    if (r.created && r.fd >= 0) {
        const int saved = errno;
        remove_created(r);
        errno = saved;
    }
    close_quietly(r.fd);
    if (!r.link_name.empty() && r.folder_fd >= 0) {
        const int saved = errno;
        unlinkat(r.folder_fd, r.link_name.c_str(), 0);
        errno = saved;
    }
    if (r.owns_folder) close_quietly(r.folder_fd);
    r = FileReplacement{};
}

bool replace_finish(FileReplacement& r, const void* bytes, std::size_t count) {
    bool ok = false;
    if (r.in_place) {
        ok = write_in_place(r, bytes, count) && (!r.regular || fsync(r.fd) == 0) && close_written(r);
    } else {
        ok = write_all(r.fd, bytes, count) && fsync(r.fd) == 0 && put_under_name(r) && close_written(r) &&
             sync_folder_of(r.folder_fd);
    }
    replace_abandon(r);
    return ok;
}

FileBatch::FileBatch(bool durable) : durable_(durable) {}

FileBatch::~FileBatch() { close_quietly(open_folder_fd_); }

// One folder open at a time: a batch writes a folder's files together, and a folder
// a file keeps the descriptors few.
int FileBatch::folder_fd(const std::string& folder) {
    if (open_folder_fd_ >= 0 && open_folder_ == folder) return open_folder_fd_;
    close_quietly(open_folder_fd_);
    open_folder_fd_ = open_folder(folder);
    open_folder_ = folder;
    if (open_folder_fd_ >= 0 && !folders_.contains(folder)) {
        folders_[folder].temporaries = temporaries_in(open_folder_fd_);
    }
    return open_folder_fd_;
}

bool FileBatch::write(const std::string& name, const void* bytes, std::size_t count) {
    FileReplacement r;
    const FolderFor folder_for = [this](const std::string& folder, const std::string& base, FolderUse& use) {
        const int fd = folder_fd(folder);
        if (fd >= 0) {
            Folder& known = folders_[folder];
            remove_left_temporaries(fd, known.temporaries, base);
            use.default_acl = &known.default_acl;
            use.new_owner = &known.new_owner;
        }
        return fd;
    };
    if (!begin(name, folder_for, r)) return false;
    bool ok = false;
    std::size_t folder = std::string::npos;
    if (r.in_place) {
        ok = write_in_place(r, bytes, count) && (!durable_ || !r.regular || fsync(r.fd) == 0) && close_written(r);
    } else {
        ok = write_all(r.fd, bytes, count) && put_under_name(r) && close_written(r);
        const std::string where = folder_of(name);
        const auto known = std::find(folder_names_.begin(), folder_names_.end(), where);
        folder = static_cast<std::size_t>(known - folder_names_.begin());
        if (ok && known == folder_names_.end()) folder_names_.push_back(where);
    }
    replace_abandon(r);
    if (ok) written_.push_back({name, folder});
    return ok;
}

std::size_t FileBatch::finish() {
    if (!durable_) return written();
    const auto first_in = [this](const std::function<bool(const Written&)>& in) {
        for (std::size_t k = 0; k < written_.size(); ++k) {
            if (in(written_[k])) return k;
        }
        return written_.size();
    };
    // One sync of each file system takes every new file to the disk at once. Only
    // when it fails is each file synced on its own, to name the one that failed.
    std::map<dev_t, int> sync_error;  // of each file system
    std::vector<dev_t> device_of(folder_names_.size());
    std::vector<int> folder_fds(folder_names_.size(), -1);
    std::size_t failed = written_.size();
    int error = 0;
    const auto fail = [&](std::size_t k, int why) {
        if (k < failed) {
            failed = k;
            error = why;
        }
    };
    for (std::size_t f = 0; f < folder_names_.size(); ++f) {
        folder_fds[f] = open_folder(folder_names_[f]);
        struct stat info {};
        if (folder_fds[f] < 0 || fstat(folder_fds[f], &info) != 0) {
            fail(first_in([f](const Written& w) { return w.folder == f; }), errno);
            continue;
        }
        device_of[f] = info.st_dev;
        if (!sync_error.contains(info.st_dev)) sync_error[info.st_dev] = syncfs(folder_fds[f]) == 0 ? 0 : errno;
    }
    for (const auto& entry : sync_error) {
        // named, not bound: clang 14 (the browser and fuzz builds) cannot capture a binding
        const dev_t device = entry.first;
        const int why = entry.second;
        if (why == 0) continue;
        const auto on_device = [&](const Written& w) { return w.folder < device_of.size() && device_of[w.folder] == device; };
        std::size_t first = written_.size();
        for (std::size_t k = 0; k < written_.size() && first == written_.size(); ++k) {
            if (!on_device(written_[k])) continue;
            int fd = open(written_[k].name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 || fsync(fd) != 0) first = k;
            close_quietly(fd);
        }
        if (first < written_.size()) fail(first, errno);
        else fail(first_in(on_device), why);  // the file system failed, though no file said so
    }
    for (std::size_t f = 0; f < folder_names_.size(); ++f) {
        if (folder_fds[f] >= 0 && !sync_folder_of(folder_fds[f])) {
            fail(first_in([f](const Written& w) { return w.folder == f; }), errno);
        }
        close_quietly(folder_fds[f]);
    }
    errno = error;
    return failed;
}
