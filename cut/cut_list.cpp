#include "cut/cut_list.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cut/command_line.h"
#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/file_io.h"

std::vector<std::string> cut_list_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        if (at == line.size() || line[at] == '#') break;
        std::string word;
        bool quoted = false;
        for (; at < line.size(); ++at) {
            const char c = line[at];
            if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\\') {
                word += '/';  // a folder separator, as the editor takes it
            } else {
                word += c;
            }
        }
        if (quoted) throw Failure("", "a quote without its end", EXIT_USAGE);
        words.push_back(word);
    }
    return words;
}

int plan_cut_list(CutRun& run, const std::string& path) {
    const Bytes file = read_input(run, path);
    std::string text(file.begin(), file.end());
    // a byte-order mark, as some editors write one, is not part of the first line
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // the paths in a list are taken from the list's own folder, for the rest of the run
    const std::string folder = std::filesystem::path(resolve_path(run, path)).parent_path().string();
    run.base_folder = folder.empty() ? "." : folder;
    std::istringstream lines(text);
    int number = 0;
    int commands = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        try {
            const std::vector<std::string> words = cut_list_words(line);
            if (words.empty()) continue;
            plan_command(run, words, true);
            ++commands;
        } catch (const Failure& f) {
            const std::string where = path + ":" + std::to_string(number);
            throw Failure(where, f.name.empty() ? f.what() : f.name + ": " + f.what());
        }
    }
    return commands;
}

void run_cut_list(CutRun& run, const std::string& path, bool check_only) {
    const int commands = plan_cut_list(run, path);
    if (check_only) {
        std::printf("%s: %d commands checked, %zu files to write\n", path.c_str(), commands, run.plan.outputs.size());
    }
    write_planned(run, check_only);
}
