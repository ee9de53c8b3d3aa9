/*
 * Supplies what the repeated run needs: the twin's command from the environment, the check and
 * copy of the folder, and the comparison of both results. twin_difference goes from the cheapest
 * evidence to the dearest, namely status, output, file names and then contents, and reports the
 * first mismatch as text. NoWindowsTwin works by unsetting the variable that twin_command reads
 * anew at each call.
 */
#include "support/twin_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "support/png_reader.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names are relative to the folder, so the sets of two folders can be compared. Only regular files
// count: an extra empty folder makes no difference.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// For "abcd" and "abXd" it reports byte 2. When one text is the start of the other, the place is
// the shorter one's length and its excerpt is empty. Excerpts stop at 40 bytes to keep the message
// short.
std::string first_difference(const std::string& what, const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    std::ostringstream out;
    out << what << " differs at byte " << at << " (native " << a.size() << " bytes, twin " << b.size()
        << " bytes): native \"" << a.substr(at, 40) << "\", twin \"" << b.substr(at, 40) << "\"";
    return out.str();
}
}  // namespace

std::vector<std::string> twin_command() {
    std::vector<std::string> words;
    const char* line = std::getenv("KELMOSA_TWIN");
    if (line == nullptr) return words;
    std::istringstream in(line);
    // Words are split at white space with no quoting, so a path in the command cannot contain a
    // space.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

NoWindowsTwin::NoWindowsTwin() {
    for (const std::string& word : twin_command()) {
        if (word.size() > 4 && word.compare(word.size() - 4, 4, ".exe") == 0) off_ = true;
    }
    if (!off_) return;
    // The text is copied before unsetenv, after which getenv's pointer may no longer be used.
    saved_ = std::getenv("KELMOSA_TWIN");
    unsetenv("KELMOSA_TWIN");
}

NoWindowsTwin::~NoWindowsTwin() {
    // Only a guard that removed the variable puts it back, so one that was unset stays unset.
    if (off_) setenv("KELMOSA_TWIN", saved_.c_str(), 1);
}

bool twin_can_copy(const std::string& folder) {
    struct stat top {};
    // lstat looks at a link itself and not at its target, so a folder reached through a link is
    // judged by the link's owner.
    if (lstat(folder.c_str(), &top) != 0 || top.st_uid != geteuid()) return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0) return false;
        if (S_ISDIR(info.st_mode)) continue;
        // A link to a folder fails here as well, being neither a folder nor a regular file to
        // lstat. A link count above 1 means a second name for the same file, which a copy would
        // turn into separate files.
        if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
    }
    return true;
}

void copy_folder(const std::string& from, const std::string& to) {
    // A folder already there is no error, as when the caller passes a fresh scratch folder.
    fs::create_directory(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string twin_difference(const TwinSide& native, const TwinSide& twin) {
    if (native.status != twin.status) {
        // The twin's error output goes into the message, since a wrong status is often explained
        // there.
        return "exit status: native " + std::to_string(native.status) + ", twin " + std::to_string(twin.status) +
               " (twin's stderr: " + twin.err + ")";
    }
    if (std::string d = first_difference("standard output", native.out, twin.out); !d.empty()) return d;
    if (std::string d = first_difference("standard error", native.err, twin.err); !d.empty()) return d;
    const std::set<std::string> names = files_in(native.folder);
    // Once the names match, each name in the loop below exists on both sides.
    if (names != files_in(twin.folder)) return "the two folders hold different files";
    for (const std::string& name : names) {
        // Their text was already compared above, as out and err.
        if (name == ".stdout" || name == ".stderr") continue;
        const fs::path a = fs::path(native.folder) / name;
        const fs::path b = fs::path(twin.folder) / name;
        if (a.extension() == ".png") {
            const std::optional<IndexedPng> pa = read_indexed_png(a.string());
            const std::optional<IndexedPng> pb = read_indexed_png(b.string());
            // Two unreadable PNGs count as a difference too, even if their bytes are equal.
            if (!pa || !pb) return name + ": not a readable PNG";
            if (pa->width != pb->width || pa->height != pb->height || pa->bit_depth != pb->bit_depth ||
                pa->paletted != pb->paletted || pa->rgb != pb->rgb) {
                return name + ": the PNGs differ in size, depth or palette";
            }
            if (pa->indices != pb->indices) return name + ": the PNGs' pixels differ";
            continue;
        }
        if (std::string d = first_difference(name, slurp(a), slurp(b)); !d.empty()) return d;
    }
    return {};
}
