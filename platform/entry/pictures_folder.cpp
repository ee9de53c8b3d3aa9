/*
 * Settles the folder from three sources of rising priority: home, the environment value, then the
 * last matching line of the user-dirs text. Both settings go through the same expansion, and an
 * empty result means home.
 */
#include "platform/entry/pictures_folder.h"

#include <sstream>

namespace {
// A value as user-dirs.dirs writes it: "$HOME/Pictures" or "/absolute/path".
std::string expand(const std::string& value, const std::string& home) {
    // With home /home/u, "$HOME/Pictures" becomes /home/u/Pictures.
    if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
    return value.empty() || value.front() != '/' ? std::string() : value;
}
}  // namespace

std::string pictures_folder(const std::string& user_dirs, const char* environment_value, const char* home) {
    const std::string home_folder = home != nullptr ? home : "";
    std::string found = environment_value != nullptr ? expand(environment_value, home_folder) : "";
    std::istringstream lines(user_dirs);
    const std::string key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        // A line starting with # fails this comparison, so a commented-out setting is skipped.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A relative path here expands to nothing and still replaces the environment's value,
        // which leads to home.
        found = expand(value, home_folder);  // the file's setting wins, as xdg-user-dir reads it
    }
    return found.empty() ? home_folder : found;
}
