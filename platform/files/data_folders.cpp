/*
 * Turns the sources into an ordered search list by text alone, without asking the disk whether a
 * folder exists. Every candidate ends in add, which drops empty names and keeps only the first of
 * equal ones, so the order of the calls in data_folders is the search order. The finished list
 * lives in one process-wide vector that set_data_folders replaces and data_folder_list lends out.
 */
#include "platform/files/data_folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

namespace {
bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_absolute(const std::string& folder) {
    if (!folder.empty() && is_separator(folder.front())) return true;
    // "C:\" is absolute, but "C:" and "C:art" are not: without the separator Windows takes them
    // from the drive's current folder.
    const bool drive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':';
    return drive && is_separator(folder[2]);
}

std::string without_trailing_slash(std::string folder) {
    // "/" and "C:\" keep their separator, since "C:" would no longer name the root.
    while (folder.size() > 1 && is_separator(folder.back()) && !(folder.size() == 3 && folder[1] == ':')) {
        folder.pop_back();
    }
    return folder;
}

std::vector<std::string> folders;
}  // namespace

std::vector<std::string> data_folders(const DataFolderSources& s) {
    std::vector<std::string> list;
    const auto add = [&](std::string folder) {
        if (folder.empty()) return;
        folder = without_trailing_slash(std::move(folder));
        if (std::find(list.begin(), list.end(), folder) == list.end()) list.push_back(folder);
    };
    // The desktop's base folders count only when absolute; a relative one is ignored.
    const auto add_xdg = [&](const std::string& base) {
        if (is_absolute(base)) add(without_trailing_slash(base) + "/kelmosa");
    };

    // typed relative to where KELMOSA was started, not to --dir's folder
    const auto add_typed = [&](const std::string& folder) {
        if (folder.empty()) return;
        add(is_absolute(folder) || s.start_folder.empty() ? folder : s.start_folder + "/" + folder);
    };
    const auto each_folder = [&s](const std::string& folders, const auto& take) {
        // The <= lets a last empty piece through: "/a:" gives "/a" and "", which both takers drop.
        for (std::size_t start = 0; start <= folders.size();) {
            std::size_t colon = folders.find(s.list_separator, start);
            if (colon == std::string::npos) colon = folders.size();
            take(folders.substr(start, colon - start));
            start = colon + 1;
        }
    };

    if (s.kelmosa_data_folders != nullptr) {
        each_folder(s.kelmosa_data_folders, add_typed);
        return list;
    }
    if (is_set(s.kelmosa_data)) add_typed(s.kelmosa_data);
    if (!s.executable.empty()) {
        // PREFIX/bin/kelmosa reads PREFIX/share/kelmosa, wherever PREFIX was moved
        const std::filesystem::path bin = std::filesystem::path(s.executable).parent_path();
        // "/opt/k/bin/kelmosa" gives "/opt/k/share/kelmosa"; a bare "kelmosa" has no folder above
        // it and adds nothing.
        if (bin.has_parent_path()) add((bin.parent_path() / "share" / "kelmosa").string());
    }
    if (is_set(s.xdg_data_home)) {
        add_xdg(s.xdg_data_home);
    } else if (is_set(s.home)) {
        add_xdg(without_trailing_slash(s.home) + "/.local/share");
    }
    each_folder(is_set(s.xdg_data_dirs) ? s.xdg_data_dirs : s.default_data_dirs, add_xdg);
    add(s.compiled_in);
    return list;
}

void set_data_folders(std::vector<std::string> list) { folders = std::move(list); }

// A reference to the held vector: a later set_data_folders changes what it shows.
const std::vector<std::string>& data_folder_list() { return folders; }
