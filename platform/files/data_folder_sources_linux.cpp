/*
 * Fills the data folder sources from the environment, /proc and the build.
 */
#include "platform/files/data_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/files/data_folder_environment.h"

#ifndef KELMOSA_DATA_DIR
#define KELMOSA_DATA_DIR ""
#endif

DataFolderSources process_data_folder_sources() {
    DataFolderSources s = environment_data_folder_sources();
    // Passing error keeps both lookups from throwing; one that fails leaves an empty string.
    std::error_code error;
    s.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    s.start_folder = std::filesystem::current_path(error).string();
    s.compiled_in = KELMOSA_DATA_DIR;
    return s;
}

