/*
 * Converts names between UTF-8 and UTF-16 and builds from them the paths and the case-folded forms
 * used on Windows. Each conversion calls Windows twice, first to measure and then to fill a string
 * of that size. wide_path and folded both start from to_wide, and a failure there leaves its errno
 * for the caller.
 */
#include "platform/files/windows_names.h"

#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/files/windows_errors.h"

bool to_wide(const std::string& utf8, std::wstring& out) {
    out.clear();
    if (utf8.empty()) return true;
    if (utf8.size() > INT_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int length = static_cast<int>(utf8.size());
    // The length is passed, so no terminator is counted or written; the flag makes malformed UTF-8
    // fail instead of being replaced.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (wide <= 0) {
        errno = EILSEQ;
        return false;
    }
    out.resize(static_cast<std::size_t>(wide));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, out.data(), wide);
    return true;
}

std::string to_utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

bool wide_path(const std::string& utf8, std::wstring& out) {
    std::wstring typed;
    if (!to_wide(utf8, typed)) return false;
    if (typed.empty()) {
        errno = ENOENT;
        return false;
    }
    // already a path of the file system's own form: taken as it is
    if (typed.rfind(L"\\\\?\\", 0) == 0) {
        out = typed;
        return true;
    }
    for (wchar_t& c : typed) {
        if (c == L'/') c = L'\\';
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(typed.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return failed_with_last_error();
        // Success gives the length without the terminator, a short buffer the size needed with it.
        // A 300-character result gives 301 at first, then 300 in a buffer of 301, which ends the
        // loop.
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (full.rfind(L"\\\\.\\", 0) == 0) {  // a device
        out = full;
    } else if (full.rfind(L"\\\\", 0) == 0) {  // \\server\share
        // Dropping the first two backslashes turns \\server\share\a into \\?\UNC\server\share\a.
        out = L"\\\\?\\UNC\\" + full.substr(2);
    } else {
        out = L"\\\\?\\" + full;
    }
    return true;
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

std::string folded(const std::string& utf8) {
    std::wstring wide;
    if (!to_wide(utf8, wide) || wide.empty()) return utf8;
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return to_utf8(wide);
}
