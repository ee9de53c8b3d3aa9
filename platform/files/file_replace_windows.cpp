// The Windows form of the whole-file replace. The new file is made beside the name
// under its temporary name, held open without letting anyone delete it while it is
// written, then put under the name: ReplaceFileW over an old file, which gives the
// new one the old one's attributes, ACL and streams; MoveFileExW for a new name.
// What cannot be replaced so (a link, a file of several names, a device, a file
// another program holds without sharing its deletion, a folder without room for a
// new name) is written in place through its name, once room for it is had.
//
// Here a FileReplacement's link_name is the whole path of its temporary, and
// folder_fd is not used.
#include "platform/files/file_replace.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "platform/files/windows_errors.h"
#include "platform/files/windows_names.h"

namespace {
constexpr int NAME_TRIES = 16;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// the marks of a replaced file its new one is given
constexpr DWORD KEPT_MARKS =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE handle_of(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The handle as a descriptor of the C runtime, binary, for callers that write to it;
// -1 when the runtime has no room for one.
int descriptor_of(HANDLE file) {
    return _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
}

void close_quietly(int& fd) {
    if (fd < 0) return;
    const int saved = errno;
    _close(fd);
    errno = saved;
    fd = -1;
}

// One seed a process; see temporary_noise.
std::string noise() {
    static std::uint64_t state = [] {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32 ^ static_cast<std::uint64_t>(now.QuadPart)) | 1;
    }();
    return temporary_noise(state);
}

// A name's path, split.
struct Place {
    std::wstring path;    // whole, for the wide calls
    std::wstring folder;  // the folder it is in
    std::string base;     // its own name, UTF-8
};

bool place_of(const std::string& name, Place& out) {
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!wide_path(name, out.path)) return false;
    const std::size_t slash = out.path.find_last_of(L'\\');
    out.folder = out.path.substr(0, slash);
    if (!out.folder.empty() && out.folder.back() == L':') out.folder += L'\\';  // a drive's top folder
    out.base = to_utf8(out.path.substr(slash + 1));
    // NTFS and FAT take names of 255 UTF-16 units: a longer one is refused here, as
    // Linux refuses it, not once its whole file has been written beside it
    if (out.path.size() - slash - 1 > 255) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

bool write_all(HANDLE file, const void* bytes, std::size_t count, std::int64_t at_offset = -1) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, std::size_t{1} << 30));
        OVERLAPPED where{};
        if (at_offset >= 0) {
            where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(at_offset));
            where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(at_offset) >> 32);
        }
        DWORD wrote = 0;
        if (!WriteFile(file, at, chunk, &wrote, at_offset >= 0 ? &where : nullptr)) return failed_with_last_error();
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        at += wrote;
        count -= wrote;
        if (at_offset >= 0) at_offset += wrote;
    }
    return true;
}

bool flushed(int fd) { return FlushFileBuffers(handle_of(fd)) || failed_with_last_error(); }

bool set_end(HANDLE file, std::int64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) || failed_with_last_error();
}

// Deletes the file of an open handle (one opened with DELETE): the file it was
// opened on, whatever its name holds now.
bool delete_opened(HANDLE file) {
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
}

// Closes a file this save opened and cannot use, deleting it first when the save
// `made` it. False, with errno `error`.
bool dropped(HANDLE file, bool made, int error) {
    if (made) delete_opened(file);
    CloseHandle(file);
    errno = error;
    return false;
}

// The ordinary open through the name: Windows follows links and checks the rights.
// A name that does not exist is made, and removed again should the save fail.
bool open_in_place(const Place& place, const std::string& name, FileReplacement& out) {
    bool created = false;
    HANDLE file = CreateFileW(place.path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        file = CreateFileW(place.path.c_str(), GENERIC_WRITE | DELETE, SHARE_ALL, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        created = file != INVALID_HANDLE_VALUE;
    }
    if (file == INVALID_HANDLE_VALUE) return failed_with_last_error();
    const DWORD type = GetFileType(file);
    LARGE_INTEGER size{};
    if ((type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) || (type == FILE_TYPE_DISK && !GetFileSizeEx(file, &size))) {
        return dropped(file, created, type == FILE_TYPE_DISK ? errno_of_windows_error(GetLastError()) : ENXIO);
    }
    out = FileReplacement{};
    out.fd = descriptor_of(file);
    if (out.fd < 0) return dropped(file, created, EMFILE);
    out.target = name;
    out.in_place = true;
    out.regular = type == FILE_TYPE_DISK;
    out.created = created && out.regular;
    out.old_size = size.QuadPart;
    return true;
}

// The whole new size is reserved first, where the file system reserves room, and
// the part past the old end is written before any old byte is touched: a disk
// without room for it changes nothing, whether or not the reservation held. Then
// the rest, then the file is cut to its new length.
bool write_in_place(FileReplacement& r, const void* bytes, std::size_t count) {
    const HANDLE file = handle_of(r.fd);
    if (!r.regular) return write_all(file, bytes, count);  // a device takes its bytes as they come
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    const auto length = static_cast<std::int64_t>(count);
    std::size_t head = count;
    if (length > r.old_size) {
        FILE_ALLOCATION_INFO room{};
        room.AllocationSize.QuadPart = length;
        if (!SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room)) {
            const DWORD error = GetLastError();
            if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION &&
                error != ERROR_CALL_NOT_IMPLEMENTED) {
                errno = errno_of_windows_error(error);
                return false;
            }
        }
        head = static_cast<std::size_t>(r.old_size);
        if (!write_all(file, at + head, count - head, r.old_size)) {
            const int error = errno;
            set_end(file, r.old_size);  // the old length back: only the part past it was written
            errno = error;
            return false;
        }
    }
    if (!write_all(file, at, head, 0)) return false;
    return length >= r.old_size || set_end(file, length);
}

bool close_written(FileReplacement& r) {
    const bool ok = _close(r.fd) == 0;
    r.fd = -1;
    if (ok) r.created = false;
    return ok;
}

using Temporaries = std::map<std::string, std::vector<std::string>>;

// The temporary names in the folder, by their stem folded: on Windows, a killed save
// of DOG1.SPR left a temporary of dog1.spr.
Temporaries temporaries_in(const std::wstring& folder) {
    Temporaries found;
    WIN32_FIND_DATAW entry{};
    const HANDLE listing = FindFirstFileExW(joined(folder, L"*").c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE) return found;
    do {
        const std::string name = to_utf8(entry.cFileName);
        const std::string stem = stem_of_temporary(name.c_str());
        if (!stem.empty()) found[folded(stem)].push_back(name);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return found;
}

// Removes the temporaries that killed saves of `base` left. A save holds its new
// file open without sharing its deletion for as long as it writes it, so a
// temporary that opens for deleting is one nobody writes. The file is deleted
// through the handle it was checked on.
void remove_left_temporaries(const std::wstring& folder, Temporaries& found, const std::string& base) {
    const auto of_base = found.find(folded(temporary_stem(base)));
    if (of_base == found.end()) return;
    const int saved = errno;
    for (const std::string& name : of_base->second) {
        std::wstring wide;
        if (!to_wide(name, wide)) continue;
        const HANDLE file = CreateFileW(joined(folder, wide).c_str(), DELETE | FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
            delete_opened(file);
        }
        CloseHandle(file);
    }
    found.erase(of_base);
    errno = saved;
}

// Before a save: the temporaries its name left in `folder` are removed.
using CleanFolder = std::function<void(const std::wstring& folder, const std::string& base)>;

// A new file beside the name under a temporary name, to be put under the name once
// complete. `fatal` when the disk has no room for a new file, so that nothing else
// may be tried.
bool open_beside(const Place& place, const std::string& name, bool replacing, DWORD marks, const CleanFolder& clean,
                 FileReplacement& out, bool& fatal) {
    clean(place.folder, place.base);
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring path;
    for (int attempt = 0; attempt < NAME_TRIES && file == INVALID_HANDLE_VALUE; ++attempt) {
        std::wstring temporary;
        to_wide(temporary_stem(place.base) + noise(), temporary);
        path = joined(place.folder, temporary);
        // shared for reading only: no cleaner can delete it while it is written
        file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        failed_with_last_error();
        fatal = errno == ENOSPC;
        return false;
    }
    // the old file's marks, given here too: not every ReplaceFileW gives them
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = marks;
    if (marks != 0 && !SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
        return dropped(file, true, errno_of_windows_error(GetLastError()));
    }
    out = FileReplacement{};
    out.fd = descriptor_of(file);
    if (out.fd < 0) return dropped(file, true, EMFILE);
    out.target = name;
    out.link_name = to_utf8(path);
    out.replacing = replacing;
    return true;
}

// `name` with its own name as the disk spells it: Windows finds dog1.spr for
// "DOG1.SPR", and the new file keeps the old one's spelling, as on Linux.
std::string spelled_on_disk(const std::string& name, const Place& place) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(place.path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return name;
    FindClose(search);
    const std::size_t slash = name.find_last_of("/\\");
    return name.substr(0, slash == std::string::npos ? 0 : slash + 1) + to_utf8(found.cFileName);
}

// Whether the old file can be replaced: nobody holds it open without sharing its
// deletion.
bool replaceable(const Place& place) {
    const HANDLE file = CreateFileW(place.path.c_str(), DELETE, SHARE_ALL, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Opens `name` for a new whole file: beside it where it is a regular file of one
// name that can be replaced, or a new name; else, or where no new file can be made
// beside it, in place.
bool begin(const std::string& name, const CleanFolder& clean, FileReplacement& out) {
    out = FileReplacement{};
    Place place;
    if (!place_of(name, place)) return false;
    // what the name holds, not following a link
    const HANDLE old = CreateFileW(place.path.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool exists = old != INVALID_HANDLE_VALUE;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return failed_with_last_error();
    DWORD kept_marks = 0;
    if (exists) {
        const DWORD type = GetFileType(old);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(old, &info);
        const DWORD error = GetLastError();
        CloseHandle(old);
        if (type == FILE_TYPE_CHAR) return open_in_place(place, name, out);
        if (type != FILE_TYPE_DISK) {
            errno = ENXIO;
            return false;
        }
        if (!known) {
            errno = errno_of_windows_error(error);
            return false;
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
            return false;
        }
        // the mark says the file is not to be changed, whoever may write it
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            errno = EACCES;
            return false;
        }
        // a link, or a file of several names, is what it is only through its name
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks != 1 ||
            !replaceable(place)) {
            return open_in_place(place, name, out);
        }
        kept_marks = info.dwFileAttributes & KEPT_MARKS;
    }
    if (place.base.empty()) {
        errno = EISDIR;
        return false;
    }
    bool fatal = false;
    if (open_beside(place, exists ? spelled_on_disk(name, place) : name, exists, kept_marks, clean, out, fatal)) {
        return true;
    }
    if (fatal) return false;
    // a folder that takes no new file: in place
    return open_in_place(place, name, out);
}

enum class Put { done, refused, failed };

// A program that opens a new or replaced file for a moment (a virus scanner, an
// indexer) keeps it from being renamed or replaced while it holds it: such a refusal
// is tried again a few times, for some 0.6 s in all, before it counts.
bool refused_for_now(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

bool patiently(const std::function<BOOL()>& call) {
    for (DWORD wait = 10;; wait *= 2) {
        if (call()) return true;
        const DWORD error = GetLastError();
        if (!refused_for_now(error) || wait > 320) return false;
        Sleep(wait);
        SetLastError(error);
    }
}

// Puts the complete new file, closed, under its name. `refused` when the old file
// would not be replaced and is as it was.
Put put_under_name(FileReplacement& r, bool write_through) {
    Place place;
    std::wstring temporary;
    if (!place_of(r.target, place) || !to_wide(r.link_name, temporary)) return Put::failed;
    const DWORD through = write_through ? MOVEFILE_WRITE_THROUGH : 0;
    if (r.replacing) {
        // asked first, and waited for, rather than tried: a refused ReplaceFileW can
        // leave a file of its own behind
        if (!patiently([&] { return replaceable(place) ? TRUE : FALSE; }) && refused_for_now(GetLastError())) {
            return Put::refused;
        }
        if (ReplaceFileW(place.path.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) {
            r.link_name.clear();
            return Put::done;
        }
        const DWORD error = GetLastError();
        if (refused_for_now(error)) return Put::refused;
        // the old file is gone and the new one still has its temporary name: it is
        // put under the name as a new one; should that fail too, it stays where it is
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            if (MoveFileExW(temporary.c_str(), place.path.c_str(), MOVEFILE_REPLACE_EXISTING | through)) {
                r.link_name.clear();
                return Put::done;
            }
            r.link_name.clear();
            failed_with_last_error();
            return Put::failed;
        }
        if (error != ERROR_FILE_NOT_FOUND) {
            errno = errno_of_windows_error(error);
            return Put::failed;
        }
        // the old file went meanwhile: the name is new
    }
    if (!patiently([&] { return MoveFileExW(temporary.c_str(), place.path.c_str(), MOVEFILE_REPLACE_EXISTING | through); })) {
        failed_with_last_error();
        return Put::failed;
    }
    r.link_name.clear();
    return Put::done;
}

// Writes the new file in place, for a replacement that turned out to be refused:
// the temporary goes first.
bool write_refused_in_place(FileReplacement& r, const void* bytes, std::size_t count, bool durable) {
    const std::string name = r.target;
    replace_abandon(r);
    Place place;
    FileReplacement in_place;
    const bool ok = place_of(name, place) && open_in_place(place, name, in_place) &&
                    write_in_place(in_place, bytes, count) && (!durable || !in_place.regular || flushed(in_place.fd)) &&
                    close_written(in_place);
    replace_abandon(in_place);
    return ok;
}

// Writes a replacement's bytes and ends it; with `durable`, on the disk before it
// has its name.
bool write_and_end(FileReplacement& r, const void* bytes, std::size_t count, bool durable) {
    bool ok = false;
    if (r.in_place) {
        ok = write_in_place(r, bytes, count) && (!durable || !r.regular || flushed(r.fd)) && close_written(r);
    } else if (write_all(handle_of(r.fd), bytes, count) && (!durable || flushed(r.fd)) && close_written(r)) {
        const Put put = put_under_name(r, durable);
        if (put == Put::refused) return write_refused_in_place(r, bytes, count, durable);
        ok = put == Put::done;
    }
    replace_abandon(r);
    return ok;
}

CleanFolder folder_scanned_once() {
    return [](const std::wstring& folder, const std::string& base) {
        Temporaries found = temporaries_in(folder);
        remove_left_temporaries(folder, found, base);
    };
}
}  // namespace

bool replace_begin(const std::string& name, FileReplacement& out) { return begin(name, folder_scanned_once(), out); }

void replace_abandon(FileReplacement& r) {
    const int saved = errno;
    if (r.fd >= 0 && (r.created || !r.link_name.empty()) && delete_opened(handle_of(r.fd))) r.link_name.clear();
    close_quietly(r.fd);
    std::wstring temporary;
    if (!r.link_name.empty() && to_wide(r.link_name, temporary)) DeleteFileW(temporary.c_str());
    errno = saved;
    r = FileReplacement{};
}

bool replace_finish(FileReplacement& r, const void* bytes, std::size_t count) { return write_and_end(r, bytes, count, true); }

FileBatch::FileBatch(bool durable) : durable_(durable) {}

FileBatch::~FileBatch() = default;

// Windows holds no folder open: this lists the folder's temporaries, once a batch.
int FileBatch::folder_fd(const std::string& folder) {
    if (!folders_.contains(folder)) {
        std::wstring wide;
        to_wide(folder, wide);
        folders_[folder].temporaries = temporaries_in(wide);
    }
    return 0;
}

// Each file is on the disk before it has its name when `durable`: Windows has no
// sync of a whole file system to do it for a batch at once.
bool FileBatch::write(const std::string& name, const void* bytes, std::size_t count) {
    FileReplacement r;
    const CleanFolder clean = [this](const std::wstring& folder, const std::string& base) {
        const std::string key = to_utf8(folder);
        folder_fd(key);
        remove_left_temporaries(folder, folders_[key].temporaries, base);
    };
    if (!begin(name, clean, r) || !write_and_end(r, bytes, count, durable_)) return false;
    written_.push_back({name, std::string::npos});
    return true;
}

std::size_t FileBatch::finish() { return written(); }
