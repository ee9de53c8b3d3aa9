// Writing the outputs, with the care of the editor's saves: each complete or not at
// all, keeping the mode and owner of a file it replaces. They go to the disk as one
// batch, so a thousand files in a folder cost one sync, not a thousand.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cut/file_io.h"
#include "platform/files/file_replace.h"

namespace fs = std::filesystem;

WriteFailure write_outputs(const std::vector<Output>& outputs) {
    std::vector<WholeFile> files;
    files.reserve(outputs.size());
    std::string folder_error;
    for (const Output& out : outputs) {
        const fs::path target(out.path);
        if (target.has_parent_path()) {
            std::error_code error;
            fs::create_directories(target.parent_path(), error);
            if (error) {
                // the outputs before it are still written, as they would be one by one
                folder_error = "cannot make its folder: " + error.message();
                break;
            }
        }
        files.push_back({out.path, out.bytes->data(), out.bytes->size()});
    }
    const std::size_t whole = write_whole_files(files);
    if (whole < files.size()) return {whole, std::strerror(errno)};
    return {files.size(), folder_error};
}
