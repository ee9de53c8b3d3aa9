// Writing one output file, with the care of the editor's saves: complete or not at
// all, keeping the mode and owner of a file it replaces.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cut/file_io.h"
#include "platform/file_replace.h"

namespace fs = std::filesystem;

std::string write_output(const std::string& path, const Bytes& bytes) {
    const fs::path target(path);
    if (target.has_parent_path()) {
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error) return "cannot make its folder: " + error.message();
    }
    if (write_whole_file(path, bytes.data(), bytes.size())) return {};
    return std::strerror(errno);
}
