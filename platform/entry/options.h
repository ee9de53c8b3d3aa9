// The host's command line. The program itself never sees it.
#pragma once

#include <string>

#include "platform/headless/headless_host.h"
#include "platform/window/window_host.h"

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string folder;        // --dir: run as if started there
    bool pictures_folder = false;  // --pictures-folder: run in the user's pictures folder
    HeadlessOptions headless_options;
    WindowOptions window_options;
};

// False with `error` set for an unknown option or a bad value.
bool parse_command_line(int argc, char** argv, CommandLine& line, std::string& error);
const char* usage_text();
