// The process's entry point: the host's command line, the host, then the program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/entry/options.h"
#include "platform/entry/pictures_folder.h"
#include "platform/entry/process_start.h"
#include "platform/entry/run_on_host.h"
#include "platform/files/data_folders.h"
#include "platform/machine.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
    start_process();
    CommandLine line;
    std::string error;
    if (!parse_command_line(argc, argv, line, error)) {
        std::fprintf(stderr, "kelmosa: %s\n%s", error.c_str(), usage_text());
        return 2;
    }
    if (line.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (line.version) {
        std::puts("kelmosa " KELMOSA_VERSION);
        return 0;
    }
    set_data_folders(data_folders(process_data_folder_sources()));
    if (line.pictures_folder) line.folder = process_pictures_folder();
    if (!line.folder.empty()) {
        // the script and the trace were named from where kelmosa was typed
        HeadlessOptions& files = line.headless_options;
        if (!files.script_path.empty()) files.script_path = std::filesystem::absolute(files.script_path).string();
        if (!files.trace_path.empty()) files.trace_path = std::filesystem::absolute(files.trace_path).string();
        if (!work_in(line.folder)) {
            std::fprintf(stderr, "kelmosa: cannot work in %s: %s\n", line.folder.c_str(), std::strerror(errno));
            return 2;
        }
    }
    std::unique_ptr<Host> host = line.headless ? make_headless_host(line.headless_options, error)
                                               : make_window_host(line.window_options, error);
    if (host == nullptr) {
        std::fprintf(stderr, "kelmosa: %s\n", error.c_str());
        // a script that cannot be used is a usage error; a window that cannot be
        // had is a failure at run time
        return line.headless ? 2 : 1;
    }
    // The window's text input follows the user's layout; the script's keys are the
    // PC's own.
    return run_on_host(std::move(host), line.headless ? TypedText::from_keys : TypedText::from_host, kelmosa::main);
}
