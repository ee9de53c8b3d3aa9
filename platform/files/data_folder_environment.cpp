/*
 * Reads five environment variables into one struct, keeping getenv's own pointers, so use the
 * result before the environment changes.
 */
#include "platform/files/data_folder_environment.h"

#include <cstdlib>

DataFolderSources environment_data_folder_sources() {
    DataFolderSources s;
    s.kelmosa_data_folders = std::getenv("KELMOSA_DATA_FOLDERS");
    s.kelmosa_data = std::getenv("KELMOSA_DATA");
    s.xdg_data_home = std::getenv("XDG_DATA_HOME");
    s.xdg_data_dirs = std::getenv("XDG_DATA_DIRS");
    s.home = std::getenv("HOME");
    return s;
}
