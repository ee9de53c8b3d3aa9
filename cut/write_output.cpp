// Writing the outputs, with the care of the editor's saves: each complete or not at
// all, keeping the mode, owner and attributes of a file it replaces, one after
// another as its turn comes. A thousand files in a folder cost no sync each.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cut/file_io.h"
#include "platform/files/file_replace.h"

namespace fs = std::filesystem;

struct OutputWriter::State {
    explicit State(bool durable) : batch(durable) {}
    FileBatch batch;
    std::vector<fs::path> made;  // folders this writer made, outermost first
    fs::path last_folder;        // the folder of the last output, there already or made
    bool finished = false;

    // Makes the folders of `path` that are missing, noting each. A grid's outputs share
    // a folder: it is looked at once.
    std::string make_folders(const fs::path& path) {
        const fs::path parent = path.parent_path();
        if (!parent.empty() && parent == last_folder) return {};
        std::vector<fs::path> missing;
        for (fs::path folder = parent; !folder.empty(); folder = folder.parent_path()) {
            std::error_code error;
            if (fs::symlink_status(folder, error).type() != fs::file_type::not_found) break;
            missing.push_back(folder);
            if (folder == folder.parent_path()) break;
        }
        for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
            std::error_code error;
            if (!fs::create_directory(*folder, error) && error) return "cannot make its folder: " + error.message();
            made.push_back(*folder);
        }
        last_folder = parent;
        return {};
    }

    // The folders made for outputs that were never written, innermost first; one that
    // holds a file stays.
    void remove_empty_made() {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
            std::error_code error;
            fs::remove(*folder, error);  // removes only an empty folder
        }
        made.clear();
        last_folder.clear();
    }
};

OutputWriter::OutputWriter(bool durable) : state_(new State(durable)) {}

OutputWriter::~OutputWriter() {
    if (!state_->finished) state_->remove_empty_made();
    delete state_;
}

std::string OutputWriter::write(const std::string& path, const void* bytes, std::size_t count) {
    std::string why = state_->make_folders(fs::path(path));
    if (why.empty() && !state_->batch.write(path, bytes, count)) why = std::strerror(errno);
    if (!why.empty()) state_->remove_empty_made();
    return why;
}

WriteFailure OutputWriter::finish() {
    state_->finished = true;
    const std::size_t written = state_->batch.written();
    const std::size_t on_disk = state_->batch.finish();
    if (on_disk < written) return {on_disk, std::string("cannot bring it to the disk: ") + std::strerror(errno)};
    return {written, {}};
}

WriteFailure write_outputs(const std::vector<Output>& outputs, bool durable) {
    OutputWriter writer(durable);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        std::string why = writer.write(outputs[k].path, outputs[k].bytes->data(), outputs[k].bytes->size());
        if (!why.empty()) return {k, why};
    }
    return writer.finish();
}
