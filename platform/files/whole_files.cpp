// The whole-file calls that are the same on every system: one replacement, or one
// batch, from start to end.
#include "platform/files/file_replace.h"

bool write_whole_file(const std::string& name, const void* bytes, std::size_t count) {
    FileReplacement r;
    return replace_begin(name, r) && replace_finish(r, bytes, count);
}

std::size_t write_whole_files(const std::vector<WholeFile>& files, bool durable) {
    FileBatch batch(durable);
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!batch.write(files[k].name, files[k].bytes, files[k].count)) return k;
    }
    return batch.finish();
}
