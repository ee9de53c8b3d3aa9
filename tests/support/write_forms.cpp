/*
 * Sends one list of files through either a save per file or a single batch call.
 */
#include "support/write_forms.h"

#include "platform/files/file_replace.h"

const char* form_name(Form f) { return f == Form::save ? "save" : f == Form::batch ? "batch" : "durable batch"; }

std::size_t write_in_form(Form form, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    if (form == Form::save) {
        // Stops at the first failure: if the second of three fails, k is 1.
        std::size_t k = 0;
        while (k < files.size() && write_whole_file(files[k].first, files[k].second.data(), files[k].second.size())) ++k;
        return k;
    }
    std::vector<WholeFile> whole;
    // Bound by reference, since the pointers must outlive each turn of the loop.
    for (const auto& [name, bytes] : files) whole.push_back({name, bytes.data(), bytes.size()});
    return write_whole_files(whole, form == Form::durable_batch);
}
