#include "cut/cut_list.h"

#include <cstdio>
#include <filesystem>

#include "cut/atlas_read.h"
#include "cut/command_line.h"
#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/slice.h"

namespace {
// What the kernel passes for one word of a command line (MAX_ARG_STRLEN); no path
// or option value comes near it, and a longer word is not looked at as one.
constexpr std::size_t LONGEST_WORD = 131072;
}  // namespace

std::vector<std::string> cut_list_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        if (at == line.size() || line[at] == '#') break;
        std::string word;
        std::size_t length = 0;  // of the word, of which only a word's worth is kept
        bool quoted = false;
        for (; at < line.size(); ++at) {
            const char c = line[at];
            if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
            if (c == '"') {
                quoted = !quoted;
            } else if (++length <= LONGEST_WORD) {
                word += c == '\\' ? '/' : c;  // a backslash separates folders, as the editor takes it
            }
        }
        if (quoted) throw Failure("", "a quote without its end", EXIT_USAGE);
        if (length > LONGEST_WORD) {
            throw Failure("", "a word of " + std::to_string(length) + " bytes, more than the " +
                                  std::to_string(LONGEST_WORD) + " a command line takes",
                          EXIT_USAGE);
        }
        words.push_back(word);
    }
    return words;
}

namespace {
// Atlas data run as a list: the sheet is its meta.image, from the data's folder.
void plan_atlas_list(CutRun& run, const std::string& path, const std::string& resolved, const Bytes& file,
                     const std::string& pattern) {
    const AtlasIn atlas = read_atlas(path, file);
    if (atlas.image.empty()) {
        throw Failure(path, "names no sheet in meta.image; cut it with slice SHEET --data " + path + " -o PATTERN");
    }
    SliceOptions options;
    options.source.path = atlas.image;
    options.data = path;
    options.data_resolved = resolved;
    options.pattern = pattern.empty() ? "{name}" : pattern;
    slice_frames(run, options, atlas);
}
}  // namespace

int plan_cut_list(CutRun& run, const std::string& path, const std::string& pattern) {
    std::string text;
    {
        const Bytes file = read_input(run, path);
        // the paths in a list are taken from the list's own folder, for the rest of the run
        const std::string resolved = resolve_path(run, path);
        const std::string folder = std::filesystem::path(resolved).parent_path().string();
        run.base_folder = folder.empty() ? "." : folder;
        if (looks_like_json(file)) {
            plan_atlas_list(run, path, resolved, file, pattern);
            return -1;
        }
        text.assign(file.begin(), file.end());
    }
    if (!pattern.empty()) throw Failure("-o", "is for atlas data; a cut list's lines name their outputs", EXIT_USAGE);
    // a byte-order mark, as some editors write one, is not part of the first line
    const std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int number = 0;
    int commands = 0;
    for (std::size_t at = start; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        try {
            const std::vector<std::string> words = cut_list_words(line);
            if (words.empty()) continue;
            const std::size_t listed = run.listed ? run.listed->frames.size() : 0;
            const std::size_t before = run.plan.outputs.size();
            plan_command(run, words, true);
            if (run.listed && run.listed->frames.size() > listed) {
                run.listed->line_starts.push_back(static_cast<int>(listed));
            }
            // an output that fails as it is written is told by its line too
            run.plan.list = path;
            for (std::size_t k = before; k < run.plan.outputs.size(); ++k) run.plan.outputs[k].line = number;
            ++commands;
        } catch (const Failure& f) {
            const std::string where = path + ":" + std::to_string(number);
            throw Failure(where, f.name.empty() ? f.what() : f.name + ": " + f.what());
        }
    }
    return commands;
}

void run_cut_list(CutRun& run, const std::string& path, bool check_only, const std::string& pattern,
                  const AtlasOptions& data) {
    const std::string folder = run.base_folder;
    if (!data.data.empty()) run.listed.emplace();
    const int commands = plan_cut_list(run, path, pattern);
    if (run.listed) {
        // atlas data from a list's frames: one row of them
        if (commands < 0 && !run.listed->frames.empty()) run.listed->line_starts = {0};
        // the data file is named from where run was given, not from the list's folder
        run.base_folder = folder;
        plan_listed_data(run, data);
    }
    if (check_only && commands < 0) {
        std::printf("%s: atlas data checked, %zu files to write\n", path.c_str(), run.plan.outputs.size());
    } else if (check_only) {
        std::printf("%s: %d commands checked, %zu files to write\n", path.c_str(), commands, run.plan.outputs.size());
    }
    write_planned(run, check_only);
}
