#include "platform/files/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef KELMOSA_DATA_DIR
#define KELMOSA_DATA_DIR ""
#endif

DataFolderSources process_data_folder_sources() {
    DataFolderSources s;
    s.kelmosa_data_folders = std::getenv("KELMOSA_DATA_FOLDERS");
    s.kelmosa_data = std::getenv("KELMOSA_DATA");
    s.xdg_data_home = std::getenv("XDG_DATA_HOME");
    s.xdg_data_dirs = std::getenv("XDG_DATA_DIRS");
    s.home = std::getenv("HOME");
    std::error_code error;
    s.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    s.start_folder = std::filesystem::current_path(error).string();
    s.compiled_in = KELMOSA_DATA_DIR;
    return s;
}

