/*
 * Reads the user-dirs text from disk, lets pictures_folder choose from it and the environment, and
 * falls back to HOME when the choice is not an existing folder.
 */
#include "platform/entry/pictures_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
std::string read_user_dirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string path;
    // A relative XDG_CONFIG_HOME is passed over for .config under home.
    if (config != nullptr && config[0] == '/') {
        path = std::string(config) + "/user-dirs.dirs";
    } else if (home != nullptr && home[0] != '\0') {
        path = std::string(home) + "/.config/user-dirs.dirs";
    }
    // With neither variable usable the path is empty, the open fails and the text stays empty.
    std::ifstream file(path);
    std::stringstream text;
    if (file) text << file.rdbuf();
    return text.str();
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

std::string process_pictures_folder() {
    const char* home = std::getenv("HOME");
    const std::string folder = pictures_folder(read_user_dirs(), std::getenv("XDG_PICTURES_DIR"), home);
    if (is_folder(folder)) return folder;
    return home != nullptr ? home : "";
}
