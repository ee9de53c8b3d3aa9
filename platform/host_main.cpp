// The process's entry point: the host's command line, the host, then the program.
#include <cstdio>
#include <memory>
#include <string>

#include "app/lifecycle.h"
#include "platform/machine.h"
#include "platform/options.h"

int main(int argc, char** argv) {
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
        std::puts("kelmosa 1.0.0");
        return 0;
    }
    std::unique_ptr<Host> host = line.headless ? make_headless_host(line.headless_options, error)
                                               : make_window_host(line.window_options, error);
    if (host == nullptr) {
        std::fprintf(stderr, "kelmosa: %s\n", error.c_str());
        return 2;
    }
    // The window's text input follows the user's layout; the script's keys are the
    // PC's own.
    machine_attach(host.get(), line.headless ? TypedText::from_keys : TypedText::from_host);
    int status = 0;
    try {
        kelmosa::main();
    } catch (const MachineStop& stop) {
        status = stop.status;
    }
    std::fflush(stdout);
    machine_attach(nullptr);
    host.reset();
    return status;
}
