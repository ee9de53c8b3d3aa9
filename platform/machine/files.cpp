// Files by name, byte for byte, as DOS names them: a backslash separates folders,
// and a part of a name that does not exist as typed is looked up without regard to
// case. Reading and creating resolve a name the same way, so a save replaces the
// file that a read of that name opens. A created file is kept in memory until it
// is closed, then replaced whole (platform/files/file_replace.h). A picture of
// another kind opened for reading is read as the PCX of it that the program takes
// (platform/files/picture_as_pcx.h).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "platform/files/data_folders.h"
#include "platform/files/file_open.h"
#include "platform/files/file_replace.h"
#include "platform/files/picture_as_pcx.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

struct FileHandle {
    std::FILE* stream = nullptr;  // reading
    FileReplacement replacement;  // writing
    bool converted = false;       // reading `content`: a picture as its PCX
    std::vector<std::uint8_t> content;
    std::size_t position = 0;
    std::string name;  // writing: as given, and as opened, for the host's report
    std::string path;
};

namespace {
// Nothing at all by that name: a link to nowhere is there.
bool missing(const std::string& name) {
    std::error_code error;
    (void)std::filesystem::symlink_status(name, error);
    return error == std::errc::no_such_file_or_directory;
}

// The one entry of `folder` that matches `part` without regard to case; of several,
// the first in byte order.
std::string case_insensitive_match(const std::string& folder, const std::string& part) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return {};
    return *std::min_element(matches.begin(), matches.end());
}

// The name as the file system spells it. Each part of the path that does not exist
// as typed becomes its folder's case-insensitive match; a part with none stays as
// typed, so that a new file keeps the name it was given.
std::string resolve_name(const char* typed) {
    std::string name(typed);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!missing(name)) return name;
    std::string resolved;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = name.find('/', from);
        const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        std::string candidate = resolved + part;
        if (!part.empty() && missing(candidate)) {
            const std::string match = case_insensitive_match(resolved, part);
            if (!match.empty()) candidate = resolved + match;
        }
        resolved = candidate;
        if (slash == std::string::npos) return resolved;
        resolved += '/';
        from = slash + 1;
    }
}

// A bare name in a data folder: as typed, then without regard to case.
std::string in_data_folder(const std::string& folder, const char* typed) {
    const std::string path = folder + "/" + typed;
    if (!missing(path)) return path;
    const std::string match = case_insensitive_match(folder, typed);
    return match.empty() ? path : folder + "/" + match;
}

// Where a name for reading is looked for, in order; -1 with errno when nowhere. The
// current folder comes first, so a save under a title name overrides the title's
// own; only a name missing there, with no folder in it, is looked for in the data
// folders.
// `used` is the last path tried, and `searched` the data folders looked in.
int open_for_reading_resolved(const char* typed, std::string& used, std::vector<std::string>& searched) {
    const std::string here = resolve_name(typed);
    used = here;
    int fd = open_for_reading(here.c_str());
    const int error = errno;
    if (fd >= 0 || typed[0] == '\0' || std::strpbrk(typed, "/\\") != nullptr || !missing(here)) {
        errno = error;
        return fd;
    }
    for (const std::string& folder : data_folder_list()) {
        const std::string there = in_data_folder(folder, typed);
        fd = open_for_reading(there.c_str());
        searched.push_back(folder);
        if (fd >= 0 || !missing(there)) {
            used = there;
            return fd;
        }
    }
    errno = error;
    return -1;
}

std::string current_folder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

void trace_file(const char* verb, const char* name, bool ok) {
    trace_event(std::string(verb) + " " + name + (ok ? " ok" : (verb[0] == 'o' ? " missing" : " failed")));
}

// A file this large is no picture to convert: it goes to the program as it is.
constexpr off_t LARGEST_PICTURE_FILE = off_t{256} << 20;

// A sprite file is the program's own: whatever its first bytes happen to be, it is
// never taken for a picture. DOS names know no case.
bool is_sprite_name(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".spr") == 0;
}

// A regular file whose first bytes carry a picture's signature, read whole; every
// other file is left at its start, unread, as the program will read it.
bool read_picture_file(std::FILE* stream, std::vector<std::uint8_t>& whole) {
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > LARGEST_PICTURE_FILE) return false;
    std::uint8_t start[PICTURE_SIGNATURE_BYTES];
    const std::size_t got = std::fread(start, 1, sizeof start, stream);
    std::rewind(stream);
    if (!has_picture_signature(start, got)) return false;
    try {
        std::uint8_t buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) whole.insert(whole.end(), buffer, buffer + n);
    } catch (const std::bad_alloc&) {
        std::vector<std::uint8_t>().swap(whole);
    }
    std::rewind(stream);
    return !whole.empty() && std::ferror(stream) == 0;
}
}  // namespace

FileHandle* open_file_read(const char* name) {
    std::string used;
    std::vector<std::string> searched;
    const int fd = open_for_reading_resolved(name, used, searched);
    int error = fd < 0 ? errno : 0;  // why a name did not open
    std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (fd >= 0 && stream == nullptr) {
        error = errno;
        close(fd);
    }
    if (stream == nullptr) {
        trace_file("open", name, false);
        std::string folders = current_folder();
        for (const std::string& folder : searched) folders += ", " + folder;
        report_file_event({.kind = FileEvent::Kind::not_opened, .name = name, .path = used, .error = error, .searched = folders});
        errno = error;
        return nullptr;
    }
    PictureAsPcx picture;
    std::vector<std::uint8_t> whole;
    if (!is_sprite_name(name) && read_picture_file(stream, whole)) picture = picture_as_pcx(whole.data(), whole.size());
    if (picture.outcome == PictureAsPcx::Outcome::too_many_colours) {
        // shown as a name that cannot be opened, with the reason for the user
        std::fclose(stream);
        trace_file("open", name, false);
        report_file_event({.kind = FileEvent::Kind::not_opened, .name = name, .path = used, .error = EINVAL,
                           .colours = picture.colours});
        errno = EINVAL;
        return nullptr;
    }
    trace_file("open", name, true);
    report_file_event({.kind = FileEvent::Kind::opened, .name = name, .path = used});
    FileHandle* file = new FileHandle;
    if (picture.outcome == PictureAsPcx::Outcome::converted) {
        std::fclose(stream);
        file->converted = true;
        file->content = std::move(picture.pcx);
    } else {
        file->stream = stream;
    }
    return file;
}

FileHandle* create_file(const char* name) {
    FileReplacement replacement;
    const std::string path = resolve_name(name);
    const bool ok = replace_begin(path, replacement);
    const int error = ok ? 0 : errno;  // why a name could not be created
    trace_file("create", name, ok);
    if (!ok) {
        report_file_event({.kind = FileEvent::Kind::not_saved, .name = name, .path = path, .error = error});
        errno = error;
        return nullptr;
    }
    FileHandle* file = new FileHandle;
    file->replacement = std::move(replacement);
    file->name = name;
    file->path = path;
    return file;
}

std::size_t read_file(FileHandle* file, void* buffer, std::size_t bytes) {
    if (file->converted) {
        const std::size_t left = file->content.size() - std::min(file->position, file->content.size());
        const std::size_t n = std::min(bytes, left);
        if (n > 0) std::memcpy(buffer, file->content.data() + file->position, n);
        file->position += n;
        return n;
    }
    return file->stream == nullptr ? 0 : std::fread(buffer, 1, bytes, file->stream);
}

int read_file_byte(FileHandle* file) {
    if (file->converted) return file->position < file->content.size() ? file->content[file->position++] : -1;
    const int c = file->stream == nullptr ? EOF : std::fgetc(file->stream);
    return c == EOF ? -1 : c;
}

std::size_t write_file(FileHandle* file, const void* buffer, std::size_t bytes) {
    if (file->stream != nullptr || file->converted) return 0;
    std::vector<std::uint8_t>& content = file->content;
    if (content.size() < file->position + bytes) content.resize(file->position + bytes);
    std::memcpy(content.data() + file->position, buffer, bytes);
    file->position += bytes;
    return bytes;
}

void seek_file(FileHandle* file, long offset, SeekFrom from) {
    if (file->stream != nullptr) {
        std::fseek(file->stream, offset, from == SeekFrom::start ? SEEK_SET : SEEK_END);
        return;
    }
    const long base = from == SeekFrom::start ? 0 : static_cast<long>(file->content.size());
    if (base + offset >= 0) file->position = static_cast<std::size_t>(base + offset);
}

bool close_file(FileHandle* file) {
    bool ok = true;
    if (file->stream != nullptr) {
        ok = std::fclose(file->stream) == 0;
    } else if (!file->converted) {
        ok = replace_finish(file->replacement, file->content.data(), file->content.size());
        const int error = ok ? 0 : errno;
        report_file_event({.kind = ok ? FileEvent::Kind::saved : FileEvent::Kind::not_saved,
                           .name = file->name,
                           .path = file->path,
                           .error = error,
                           .content = file->content.data(),
                           .bytes = file->content.size()});
        errno = error;
    }
    delete file;
    return ok;
}
