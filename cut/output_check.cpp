#include "cut/output_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "cut/failure.h"

namespace {
struct Walk {
    std::string existing = ".";   // the deepest folder on the path that is there
    std::string existing_key;     // its identity on the disk
    std::vector<std::string> rest;  // the parts below it, the last the file's own name
    bool whole = false;           // the file itself is there
    PathFacts file;
    int error = 0;                // errno of the part that could not be looked at
    std::string failed_part;      // that part, or a part that is a file
    bool past_any_path = false;   // longer than any call takes, and not looked at
};

std::vector<std::string> parts_of(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = at;
        while (slash < path.size() && !divides_folders(path[slash])) ++slash;
        const std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") parts.push_back(part);
        at = slash + 1;
    }
    return parts;
}

OutputChecks::Folder folder_facts(OutputChecks& checks, const std::string& path) {
    const auto found = checks.folders.find(path);
    if (found != checks.folders.end()) return found->second;
    OutputChecks::Folder f;
    const PathFacts facts = look_at(path);
    f.error = facts.error;
    f.folder = facts.folder;
    f.key = facts.key;
    checks.folders.emplace(path, f);
    return f;
}

Walk walk(OutputChecks& checks, const std::string& resolved) {
    Walk w;
    // no call takes a path this long: it is not split into its millions of parts
    if (resolved.size() >= longest_path()) {
        w.error = ENAMETOOLONG;
        w.past_any_path = true;
        return w;
    }
    std::string prefix = path_root(resolved);
    const std::vector<std::string> parts = parts_of(resolved.substr(prefix.size()));
    w.existing = prefix.empty() ? "." : prefix;
    const OutputChecks::Folder start = folder_facts(checks, w.existing);
    w.existing_key = start.key;
    std::size_t k = 0;
    for (; k + 1 < parts.size(); ++k) {
        const std::string next = prefix + parts[k];
        const OutputChecks::Folder f = folder_facts(checks, next);
        if (f.error == ENOENT) break;
        if (f.error != 0 || !f.folder) {
            w.error = f.error != 0 ? f.error : ENOTDIR;
            w.failed_part = next;
            return w;
        }
        w.existing = next;
        w.existing_key = f.key;
        prefix = next + "/";
    }
    w.rest.assign(parts.begin() + static_cast<std::ptrdiff_t>(k), parts.end());
    if (k + 1 == parts.size() && !parts.empty()) {
        const std::string whole = prefix + parts[k];
        w.file = look_at(whole);
        if (w.file.error == 0) {
            w.whole = true;
        } else if (w.file.error != ENOENT) {
            w.error = w.file.error;
            w.failed_part = whole;
        }
    }
    return w;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Whether new names may be made in `folder`, asked once a folder; errno says why not.
bool may_write_into(OutputChecks& checks, const std::string& folder) {
    auto found = checks.writable.find(folder);
    if (found == checks.writable.end()) {
        found = checks.writable.emplace(folder, may_make_files_in(folder) ? 0 : errno).first;
    }
    errno = found->second;
    return found->second == 0;
}

// The length of `path` made absolute, without asking for the current folder each time.
std::size_t absolute_length(OutputChecks& checks, const std::string& path) {
    if (!path_root(path).empty()) return path.size();
    if (checks.current_folder_length == 0) checks.current_folder_length = std::filesystem::current_path().string().size();
    return checks.current_folder_length + 1 + path.size();
}

NameLimits limits_of(OutputChecks& checks, const std::string& folder) {
    const auto found = checks.limits.find(folder);
    if (found != checks.limits.end()) return found->second;
    const NameLimits l = name_limits(folder);
    checks.limits.emplace(folder, l);
    return l;
}
}  // namespace

OutputTarget check_output(OutputChecks& checks, const std::string& name, const std::string& resolved) {
    const Walk w = walk(checks, resolved);
    // lengths first: a part too long to look at is too long to write
    const NameLimits limits = limits_of(checks, w.existing);
    const long name_max = limits.name;
    for (const std::string& part : w.past_any_path ? std::vector<std::string>{} : parts_of(resolved)) {
        if (static_cast<long>(part.size()) > name_max) {
            throw Failure(name, "a name in its path is longer than the " + std::to_string(name_max) +
                                    " bytes the file system takes");
        }
    }
    const long path_max = limits.path;
    if (w.error == ENAMETOOLONG || static_cast<long>(absolute_length(checks, resolved)) >= path_max) {
        throw Failure(name, "its path is longer than the " + std::to_string(path_max - 1) +
                                " bytes the file system takes");
    }
    if (w.error == ENOTDIR) throw Failure(name, quoted(w.failed_part) + " in its path is a file, not a folder");
    if (w.error != 0) throw Failure(name, "cannot look at " + quoted(w.failed_part) + ": " + std::strerror(w.error));
    if (w.rest.empty()) throw Failure(name, "not a regular file");
    OutputTarget target;
    if (w.whole) {
        if (!w.file.regular) throw Failure(name, "not a regular file");
        // a file the user may write is written in place where its folder is not writable
        if (!may_write_into(checks, w.existing) && !may_write_file(resolved)) {
            throw Failure(name, "cannot write it or into its folder " + quoted(w.existing) + ": " +
                                    std::strerror(errno));
        }
        target.key = w.file.key;
        return target;
    }
    if (!may_write_into(checks, w.existing)) {
        throw Failure(name, "cannot write into its folder " + quoted(w.existing) + ": " + std::strerror(errno));
    }
    std::string key = w.existing_key;
    for (std::size_t k = 0; k < w.rest.size(); ++k) {
        key += "/" + w.rest[k];
        if (k + 1 < w.rest.size()) target.folders.push_back(key);
    }
    target.key = key;
    return target;
}

std::string file_key(OutputChecks& checks, const std::string& resolved) {
    const Walk w = walk(checks, resolved);
    if (w.past_any_path) return "?" + resolved;
    if (w.error != 0 || w.rest.empty()) return "?" + std::filesystem::absolute(resolved).lexically_normal().string();
    if (w.whole) return w.file.key;
    std::string key = w.existing_key;
    for (const std::string& part : w.rest) key += "/" + part;
    return key;
}
