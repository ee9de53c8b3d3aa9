/*
 * Answers path questions with Linux calls, knowing a file by its device and inode numbers, so that
 * a symbolic or hard link gives the same key as the file itself.
 */
#include "cut/path_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {
std::string identity(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// AT_EACCESS asks for the effective user and group, the ones a write is judged by; plain access()
// asks for the real ones.
bool may(const std::string& path, int how) { return faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0; }
}  // namespace

PathFacts look_at(const std::string& path) {
    PathFacts f;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        f.error = errno;
        return f;
    }
    f.folder = S_ISDIR(st.st_mode);
    f.regular = S_ISREG(st.st_mode);
    f.key = identity(st);
    return f;
}

bool may_make_files_in(const std::string& folder) { return may(folder, W_OK | X_OK); }

bool may_write_file(const std::string& path) { return may(path, W_OK); }

NameLimits name_limits(const std::string& folder) {
    // pathconf answers -1 on an error or when there is no fixed limit; these constants then stand.
    NameLimits l{NAME_MAX, PATH_MAX};
    const long name = pathconf(folder.c_str(), _PC_NAME_MAX);
    const long path = pathconf(folder.c_str(), _PC_PATH_MAX);
    if (name > 0) l.name = name;
    if (path > 0) l.path = path;
    return l;
}

std::size_t longest_path() { return PATH_MAX; }

std::string path_root(const std::string& path) { return !path.empty() && path[0] == '/' ? "/" : ""; }

bool divides_folders(char c) { return c == '/'; }

std::string file_stamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // The change time is included because a program can set the modification time back, but doing
    // so moves the change time.
    return identity(st) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}
