#include "cut/path_facts.h"

#include <windows.h>

#include <cctype>
#include <cerrno>

#include "platform/files/windows_errors.h"
#include "platform/files/windows_names.h"

namespace {
// The file's handle for its facts alone: no reading or writing, and no other
// program is kept from anything. A folder opens with backup semantics.
HANDLE open_for_facts(const std::string& path) {
    std::wstring wide;
    if (!wide_path(path, wide)) return INVALID_HANDLE_VALUE;
    const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) errno = errno_of_windows_error(GetLastError());
    return handle;
}

std::string identity(const BY_HANDLE_FILE_INFORMATION& info) {
    const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

unsigned long long ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The facts of an open handle; false with errno when they cannot be had.
bool facts_of(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    if (GetFileInformationByHandle(handle, &info)) return true;
    errno = errno_of_windows_error(GetLastError());
    return false;
}
}  // namespace

PathFacts look_at(const std::string& path) {
    PathFacts f;
    const HANDLE handle = open_for_facts(path);
    if (handle == INVALID_HANDLE_VALUE) {
        f.error = errno;
        return f;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (facts_of(handle, info)) {
        f.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        f.regular = !f.folder && GetFileType(handle) == FILE_TYPE_DISK;
        f.key = identity(info);
    } else {
        f.error = errno;
    }
    CloseHandle(handle);
    return f;
}

// Windows has no cheap question for "may I make a file here": the folder's access
// list decides, and the write itself says when it may not.
bool may_make_files_in(const std::string& folder) {
    const PathFacts f = look_at(folder);
    if (f.error != 0) {
        errno = f.error;
        return false;
    }
    return true;
}

// A read-only file is refused as Linux refuses a file without write permission.
bool may_write_file(const std::string& path) {
    std::wstring wide;
    if (!wide_path(path, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errno_of_windows_error(GetLastError());
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// NTFS and FAT take names of 255 characters; paths through "\\?\" up to 32,767.
NameLimits name_limits(const std::string&) { return {255, 32767}; }

std::size_t longest_path() { return 32767; }

std::string path_root(const std::string& path) {
    if (path.size() >= 2 && divides_folders(path[0]) && divides_folders(path[1])) {
        // \\server\share\ (and \\?\C:\): the server and the share are the root
        std::size_t end = 2;
        for (int part = 0; part < 2 && end < path.size(); ++part) {
            while (end < path.size() && !divides_folders(path[end])) ++end;
            if (end < path.size()) ++end;
        }
        return path.substr(0, end);
    }
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        divides_folders(path[2])) {
        return path.substr(0, 3);
    }
    if (!path.empty() && divides_folders(path[0])) return path.substr(0, 1);
    return {};
}

bool divides_folders(char c) { return c == '/' || c == '\\'; }

std::string file_stamp(const std::string& path) {
    const HANDLE handle = open_for_facts(path);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool known = facts_of(handle, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                       GetFileType(handle) == FILE_TYPE_DISK &&
                       GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(handle);
    if (!known) return {};
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return identity(info) + ":" + std::to_string(size) + ":" + std::to_string(ticks(info.ftLastWriteTime)) + ":" +
           std::to_string(static_cast<unsigned long long>(basic.ChangeTime.QuadPart));
}
