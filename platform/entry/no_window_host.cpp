// The command line's window host in a build that has no display (the Node build of
// the browser build): only --headless runs there.
#include "platform/window/window_host.h"

std::unique_ptr<Host> make_window_host(const WindowOptions&, std::string& error) {
    error = "this build has no window; run it with --headless --script FILE";
    return nullptr;
}
