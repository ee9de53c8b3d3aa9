// Windows' error codes as the errno values the callers turn into their texts, so
// that a save or a read that fails on Windows says what it says on Linux.
#pragma once

// The errno value for a code of GetLastError(); EIO for one with no like.
int errno_of_windows_error(unsigned long code);

// Sets errno from GetLastError() and returns false.
bool failed_with_last_error();
