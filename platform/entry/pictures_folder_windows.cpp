#include "platform/entry/pictures_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/files/windows_names.h"

namespace {
std::string known_folder(REFKNOWNFOLDERID which) {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(which, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = to_utf8(path);
    CoTaskMemFree(path);
    return folder;
}

bool is_folder(const std::string& path) {
    std::wstring wide;
    if (path.empty() || !wide_path(path, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
}  // namespace

// The user's Pictures folder as Windows keeps it (it may have been moved, or be
// OneDrive's); else the user's profile folder, Windows' home.
std::string process_pictures_folder() {
    const std::string pictures = known_folder(FOLDERID_Pictures);
    if (is_folder(pictures)) return pictures;
    const std::string profile = known_folder(FOLDERID_Profile);
    return is_folder(profile) ? profile : std::string();
}
