// Where the title art and the sample pictures are looked for, after the current
// folder: the folders an installed KELMOSA reads its data from, in order.
#pragma once

#include <string>
#include <vector>

struct DataFolderSources {
    const char* kelmosa_data_folders = nullptr;  // $KELMOSA_DATA_FOLDERS: when set, the whole list
    const char* kelmosa_data = nullptr;    // $KELMOSA_DATA
    const char* xdg_data_home = nullptr;   // $XDG_DATA_HOME
    const char* xdg_data_dirs = nullptr;   // $XDG_DATA_DIRS
    const char* home = nullptr;            // $HOME, for XDG_DATA_HOME's default
    std::string executable;                // the program's own path, empty if unknown
    std::string start_folder;              // where KELMOSA was started, for relative names
    std::string compiled_in;               // the data folder of the install the build was for
    // Windows: ";" between a list's folders, and no /usr.
    char list_separator = ':';
    const char* default_data_dirs = "/usr/local/share/:/usr/share/";  // for an unset $XDG_DATA_DIRS
};

// The data folders in the order they are searched, each once, with no trailing slash.
// $KELMOSA_DATA_FOLDERS, set even to nothing, replaces every other source: its
// folders, ":" between (";" on Windows), are the list (so that a test or a user can
// shut out an installed KELMOSA). A folder counts as absolute when it starts with
// "/" or "\" or a drive, as "C:\".
std::vector<std::string> data_folders(const DataFolderSources& sources);

// The sources as this process sees them: its environment, its own path, its current
// folder and the compiled-in folder.
DataFolderSources process_data_folder_sources();

// The folders the read path searches. Set once at start-up, before any file is read.
void set_data_folders(std::vector<std::string> folders);
const std::vector<std::string>& data_folder_list();
