#include "platform/window/window_host.h"

std::unique_ptr<Host> make_window_host(const WindowOptions&, std::string& error) {
    error = "the window host is not built yet";
    return nullptr;
}
