/*
 * Maps the code of a failed Windows call to an errno value. One switch gathers the codes that come
 * to the same thing for a caller, and failed_with_last_error passes it the thread's last error.
 * Because that function returns false, a bool function can set errno and leave in one return
 * statement.
 */
#include "platform/files/windows_errors.h"

#include <windows.h>

#include <cerrno>

int errno_of_windows_error(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    // a file another program holds without sharing it is refused as a file the
    // user may not write, as the C runtime of Windows itself says
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOTSUP;
    case ERROR_NO_UNICODE_TRANSLATION:
        return EILSEQ;
    // A code without a case, 0 included, still gives a nonzero errno, so a failure is not reported
    // as success.
    default:
        return EIO;
    }
}

bool failed_with_last_error() {
    // Later Windows calls may overwrite the last error, so this has to run straight after the
    // failed call, before any clean-up.
    errno = errno_of_windows_error(GetLastError());
    return false;
}
