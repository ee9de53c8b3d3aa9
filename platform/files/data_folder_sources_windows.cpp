#include "platform/files/data_folders.h"

#include <windows.h>

#include "platform/files/data_folder_environment.h"
#include "platform/files/windows_names.h"

namespace {
// The program's own path, however long.
std::string program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return to_utf8(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string current_folder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, path.data());
    path.resize(written < length ? written : 0);
    return to_utf8(path);
}
}  // namespace

// A ZIP unpacked anywhere and the installer's folder both hold bin\kelmosa.exe and
// share\kelmosa. Windows has no HOME, no /usr and no install prefix compiled in; the
// desktop's XDG folders count when a user has set them.
DataFolderSources process_data_folder_sources() {
    DataFolderSources s = environment_data_folder_sources();
    s.executable = program_path();
    s.start_folder = current_folder();
    s.list_separator = ';';
    s.default_data_dirs = "";
    return s;
}
