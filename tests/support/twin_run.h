// The same run again in a second build of kelmosa, such as the WebAssembly one
// under Node: when KELMOSA_TWIN names its command line, every headless run of the
// binary is repeated in a copy of the folder, and what a user would see or get must
// match.
#pragma once

#include <string>
#include <vector>

// The twin's command words, or none when KELMOSA_TWIN is unset.
std::vector<std::string> twin_command();

// For the guard's life, a Windows twin (a command naming a .exe) sits out the runs:
// for what rightly follows Windows' own rules there, as where the Pictures folder is.
class NoWindowsTwin {
public:
    NoWindowsTwin();
    ~NoWindowsTwin();
    NoWindowsTwin(const NoWindowsTwin&) = delete;
    NoWindowsTwin& operator=(const NoWindowsTwin&) = delete;

private:
    std::string saved_;
    bool off_ = false;
};

// Whether the folder is one the browser's file system could hold, so that a copy of
// it starts the twin where the native run starts: plain files and folders only (no
// links, fifos, sockets or devices), and the folder is the running user's own.
bool twin_can_copy(const std::string& folder);

// Copies the folder `from` into the new folder `to`.
void copy_folder(const std::string& from, const std::string& to);

// Empty when both folders and both results match; otherwise the first difference.
// Status, standard output and error, and every file: byte for byte, except that
// PNG shots match by their size, palette and pixels, since the two builds compress
// them differently.
struct TwinSide {
    std::string folder;
    int status;
    std::string out;
    std::string err;
};
std::string twin_difference(const TwinSide& native, const TwinSide& twin);
