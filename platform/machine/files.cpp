// Files by name, byte for byte. A name that does not exist as typed is looked up
// without regard to case, as DOS names were. A created regular file is written
// beside its name and renamed over it only when all of it was written.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/machine/machine_internal.h"
#include "platform/services.h"

struct FileHandle {
    std::FILE* stream;
    bool writing;
    bool failed;              // a write fell short
    std::string final_name;   // where a temporary file goes when closed
    std::string temporary_name;
};

namespace {
std::string directory_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string base_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The one entry of the directory that matches `name` without regard to case;
// of several, the first in byte order.
std::string case_insensitive_match(const std::string& name) {
    const std::string directory = directory_of(name);
    const std::string base = base_of(name);
    if (base.empty()) return {};
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return {};
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, base.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());
    return directory + matches.front();
}

FileHandle* wrap(std::FILE* stream, bool writing) {
    return new FileHandle{stream, writing, false, {}, {}};
}

void trace_file(const char* verb, const char* name, bool ok) {
    trace_event(std::string(verb) + " " + name + (ok ? " ok" : (verb[0] == 'o' ? " missing" : " failed")));
}

FileHandle* create_beside(const std::string& target) {
    std::string pattern = directory_of(target) + "." + base_of(target) + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) return nullptr;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        unlink(buffer.data());
        return nullptr;
    }
    FileHandle* file = wrap(stream, true);
    file->final_name = target;
    file->temporary_name = buffer.data();
    return file;
}
}  // namespace

FileHandle* open_file_read(const char* name) {
    std::FILE* stream = std::fopen(name, "rb");
    if (stream == nullptr && errno == ENOENT) {
        const std::string match = case_insensitive_match(name);
        if (!match.empty()) stream = std::fopen(match.c_str(), "rb");
    }
    trace_file("open", name, stream != nullptr);
    return stream == nullptr ? nullptr : wrap(stream, false);
}

FileHandle* create_file(const char* name) {
    FileHandle* file = nullptr;
    struct stat info {};
    const bool exists = name[0] != '\0' && stat(name, &info) == 0;
    if (name[0] == '\0') {
        file = nullptr;
    } else if (exists && !S_ISREG(info.st_mode)) {
        // a device or the like is written in place
        std::FILE* stream = std::fopen(name, "wb");
        if (stream != nullptr) file = wrap(stream, true);
    } else if (exists && access(name, W_OK) != 0) {
        file = nullptr;  // a file that may not be written is not replaced
    } else {
        char* resolved = realpath(name, nullptr);  // through a link, to its file
        file = create_beside(resolved != nullptr ? resolved : name);
        std::free(resolved);
    }
    trace_file("create", name, file != nullptr);
    return file;
}

std::size_t read_file(FileHandle* file, void* buffer, std::size_t bytes) {
    return std::fread(buffer, 1, bytes, file->stream);
}

int read_file_byte(FileHandle* file) {
    const int c = std::fgetc(file->stream);
    return c == EOF ? -1 : c;
}

std::size_t write_file(FileHandle* file, const void* buffer, std::size_t bytes) {
    const std::size_t written = std::fwrite(buffer, 1, bytes, file->stream);
    if (written != bytes) file->failed = true;
    return written;
}

void seek_file(FileHandle* file, long offset, SeekFrom from) {
    std::fseek(file->stream, offset, from == SeekFrom::start ? SEEK_SET : SEEK_END);
}

bool close_file(FileHandle* file) {
    bool ok = !file->failed;
    if (file->writing && std::fflush(file->stream) != 0) ok = false;
    if (file->writing && !file->temporary_name.empty() && fsync(fileno(file->stream)) != 0) ok = false;
    if (std::fclose(file->stream) != 0) ok = false;
    if (!file->temporary_name.empty()) {
        if (ok && std::rename(file->temporary_name.c_str(), file->final_name.c_str()) != 0) ok = false;
        if (!ok) unlink(file->temporary_name.c_str());
    }
    delete file;
    return ok;
}
