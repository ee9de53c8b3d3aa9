#include "platform/entry/process_start.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/windows_errors.h"
#include "platform/files/windows_names.h"

namespace {
bool has_handle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
}  // namespace

void start_process() {
    // A windowed program has no standard output unless it was redirected: started
    // from a console, it writes into that one. From Explorer there is none, and no
    // console window flashes up.
    const bool out = has_handle(STD_OUTPUT_HANDLE);
    const bool err = has_handle(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) std::freopen("CONOUT$", "wb", stdout);
        if (!err) std::freopen("CONOUT$", "wb", stderr);
    }
}

bool work_in(const std::string& folder) {
    std::wstring wide;
    if (!to_wide(folder, wide)) return false;
    if (SetCurrentDirectoryW(wide.c_str())) return true;
    errno = errno_of_windows_error(GetLastError());
    return false;
}
