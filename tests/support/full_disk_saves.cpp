/*
 * Holds the table of cases and works out from each one the files before, the files written and the
 * files expected afterwards. Old bytes are 'o' and new ones 'n', so a file's content tells which
 * save it came from.
 */
#include "support/full_disk_saves.h"

const std::vector<FullDiskSave> FULL_DISK_SAVES = {
    {"new_name", {{"filler", 40000}}, {{"new.spr", 40000}}, 0},
    {"replace_with_a_smaller_file", {{"old.spr", 40000}}, {{"old.spr", 30000}}, 0},
    {"replace_with_a_larger_file", {{"old.spr", 20000}}, {{"old.spr", 50000}}, 0},
    {"in_place_through_a_link_past_the_room", {{"real", 20000}, {"link", 0}}, {{"link", 70000}}, 0},
    {"in_place_through_a_link_that_fits", {{"real", 40000}, {"link", 0}}, {{"link", 50000}}, 1},
    {"batch_mid_way", {{"c.spr", 4000}}, {{"a.spr", 10000}, {"b.spr", 60000}, {"c.spr", 100}}, 1},
};

namespace {
bool is_link(const std::string& name) { return name == "link"; }
}  // namespace

FullDiskSave::Files FullDiskSave::old_files() const {
    Files out;
    for (const auto& [file, size] : before) {
        if (!is_link(file)) out.push_back({file, std::vector<std::uint8_t>(size, 'o')});
    }
    return out;
}

bool FullDiskSave::has_link() const {
    for (const auto& [file, size] : before) {
        if (is_link(file)) return true;
    }
    return false;
}

FullDiskSave::Files FullDiskSave::new_files(const std::string& folder) const {
    Files out;
    for (const auto& [file, size] : write) out.push_back({folder + file, std::vector<std::uint8_t>(size, 'n')});
    return out;
}

std::map<std::string, std::vector<std::uint8_t>> FullDiskSave::files_after() const {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (auto& [file, bytes] : old_files()) out[file] = std::move(bytes);
    // Only the first `whole` writes replace what was there. In batch_mid_way that is one: a.spr
    // holds 10000 'n's, b.spr is absent and c.spr keeps its 4000 'o's.
    for (std::size_t k = 0; k < whole; ++k) {
        const std::string file = write[k].first;
        // A write through the link changes its target, so the result is entered under "real".
        out[is_link(file) ? "real" : file] = std::vector<std::uint8_t>(write[k].second, 'n');
    }
    return out;
}
