#include "cut/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "cut/failure.h"
#include "platform/files/file_open.h"

namespace fs = std::filesystem;

namespace {
// No picture the cutter reads comes near this; it keeps /dev/zero from filling memory.
constexpr std::size_t LARGEST_INPUT = std::size_t{1} << 30;

std::string base_folder;

struct Planned {
    std::string name;      // as the user gave it
    std::string resolved;  // from the folder it was planned in
    Bytes bytes;
};
std::vector<Planned> planned;
std::map<std::string, std::size_t> planned_at;  // resolved path -> index into planned

std::string key_of(const std::string& path) { return fs::absolute(resolve_path(path)).lexically_normal().string(); }

std::string errno_text() { return std::strerror(errno); }
}  // namespace

void set_base_folder(const std::string& folder) { base_folder = folder; }

std::string resolve_path(const std::string& path) {
    if (base_folder.empty() || fs::path(path).is_absolute()) return path;
    return (fs::path(base_folder) / path).string();
}

Bytes read_input(const std::string& path) {
    const auto found = planned_at.find(key_of(path));
    if (found != planned_at.end()) return planned[found->second].bytes;
    const std::string resolved = resolve_path(path);
    // a FIFO with no writer or a folder must not hold the command up
    const int fd = open_for_reading(resolved.c_str());
    if (fd < 0) {
        if (errno == ENOENT) throw Failure(path, "no such file");
        if (errno == EISDIR) throw Failure(path, "is a folder, not a file");
        if (errno == ENXIO) throw Failure(path, "not a file");
        throw Failure(path, errno_text());
    }
    Bytes bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const std::string why = errno_text();
            close(fd);
            throw Failure(path, why);
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > LARGEST_INPUT) {
            close(fd);
            throw Failure(path, "larger than 1 GiB, more than any picture it could hold");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    return bytes;
}

void plan_output(const std::string& path, Bytes bytes) {
    const std::string key = key_of(path);
    const auto found = planned_at.find(key);
    if (found != planned_at.end()) {
        throw Failure(path, "two outputs would have this name (also \"" + planned[found->second].name + "\")");
    }
    planned_at.emplace(key, planned.size());
    planned.push_back({path, resolve_path(path), std::move(bytes)});
}

std::size_t planned_count() { return planned.size(); }

void forget_planned() {
    planned.clear();
    planned_at.clear();
}

void write_planned(bool check_only) {
    std::vector<Planned> out = std::move(planned);
    forget_planned();
    if (check_only) return;
    std::vector<Output> outputs;
    outputs.reserve(out.size());
    for (const Planned& p : out) outputs.push_back({p.resolved, &p.bytes});
    const WriteFailure failed = write_outputs(outputs);
    if (failed.index < out.size()) throw Failure(out[failed.index].name, failed.why);
}
