#include "platform/entry/options.h"

#include <cstdlib>
#include <cstring>

namespace {
bool parse_int(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}
}  // namespace

const char* usage_text() {
    return "usage: kelmosa [--dir FOLDER | --pictures-folder] [--scale N] [--square-pixels] [--scaling MODE]\n"
           "               [--fullscreen] [--mute] [--volume N] [--quiet]\n"
           "       kelmosa [--dir FOLDER] --headless --script FILE [--trace FILE]\n"
           "       kelmosa --help | --version\n"
           "\n"
           "  --dir FOLDER     run as if started in FOLDER: saves land there\n"
           "  --pictures-folder  run in your pictures folder, or your home without one\n"
           "  --scale N        a window of N x 320 by N x 240, or N x 200 with --square-pixels\n"
           "                   (1 to 16, at most the screen; default: as large as fits)\n"
           "  --square-pixels  show square pixels instead of the VGA monitor's 4:3\n"
           "  --scaling MODE   sharp (default: whole multiples, blended only where pixels meet),\n"
           "                   nearest (uneven rows at most sizes) or integer (whole multiples, letterboxed)\n"
           "  --fullscreen     start in desktop fullscreen (Alt+Enter toggles it)\n"
           "  --mute           no sound\n"
           "  --volume N       speaker volume in percent (0 to 100; default 50)\n"
           "  --quiet          no lines in the terminal on what was opened and saved\n"
           "  --headless       no window and no sound: run on a virtual clock\n"
           "  --script FILE    with --headless: the keys to type, one command a line\n"
           "  --trace FILE     with --headless: write what happens, one event a line\n";
}

bool parse_command_line(int argc, char** argv, CommandLine& line, std::string& error) {
    bool window_option = false;
    for (int i = 1; i < argc; ++i) {
        // --opt=value as well as --opt value
        std::string option = argv[i];
        const char* attached = nullptr;
        const std::size_t equals = option.find('=');
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = argv[i] + equals + 1;
            option.resize(equals);
        }
        const char* arg = option.c_str();
        bool took_value = false;
        const auto value = [&](const char* name) -> const char* {
            took_value = true;
            if (attached != nullptr) return attached;
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            line.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.version = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            line.headless = true;
        } else if (std::strcmp(arg, "--script") == 0) {
            const char* v = value(arg);
            if (v == nullptr) return false;
            line.headless_options.script_path = v;
        } else if (std::strcmp(arg, "--trace") == 0) {
            const char* v = value(arg);
            if (v == nullptr) return false;
            line.headless_options.trace_path = v;
        } else if (std::strcmp(arg, "--dir") == 0) {
            const char* v = value(arg);
            if (v == nullptr) return false;
            if (v[0] == '\0') {
                error = "--dir takes a folder, not an empty name";
                return false;
            }
            line.folder = v;
        } else if (std::strcmp(arg, "--pictures-folder") == 0) {
            line.pictures_folder = true;
        } else if (std::strcmp(arg, "--scale") == 0) {
            const char* v = value(arg);
            if (v == nullptr) return false;
            if (!parse_int(v, 1, 16, line.window_options.scale)) {
                error = std::string("--scale takes a whole number from 1 to 16, not '") + v + "'";
                return false;
            }
            window_option = true;
        } else if (std::strcmp(arg, "--scaling") == 0) {
            const char* v = value(arg);
            if (v == nullptr) return false;
            if (std::strcmp(v, "sharp") == 0) {
                line.window_options.scaling = Scaling::sharp;
            } else if (std::strcmp(v, "nearest") == 0) {
                line.window_options.scaling = Scaling::nearest;
            } else if (std::strcmp(v, "integer") == 0) {
                line.window_options.scaling = Scaling::integer;
            } else {
                error = std::string("--scaling takes sharp, nearest or integer, not '") + v + "'";
                return false;
            }
            window_option = true;
        } else if (std::strcmp(arg, "--volume") == 0) {
            const char* v = value(arg);
            if (v == nullptr) return false;
            if (!parse_int(v, 0, 100, line.window_options.volume)) {
                error = std::string("--volume takes a whole number from 0 to 100, not '") + v + "'";
                return false;
            }
            window_option = true;
        } else if (std::strcmp(arg, "--square-pixels") == 0) {
            line.window_options.square_pixels = true;
            window_option = true;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            line.window_options.quiet = true;
            window_option = true;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            line.window_options.fullscreen = true;
            window_option = true;
        } else if (std::strcmp(arg, "--mute") == 0) {
            line.window_options.mute = true;
            window_option = true;
        } else {
            error = std::string("unknown option '") + argv[i] + "'";
            return false;
        }
        if (attached != nullptr && !took_value) {
            error = std::string(arg) + " takes no value";
            return false;
        }
    }
    if (line.help || line.version) return true;
    if (line.pictures_folder && !line.folder.empty()) {
        error = "--dir and --pictures-folder name two folders; give one";
        return false;
    }
    if (line.headless && line.headless_options.script_path.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!line.headless && (!line.headless_options.script_path.empty() ||
                           !line.headless_options.trace_path.empty())) {
        error = "--script and --trace go with --headless";
        return false;
    }
    if (line.headless && window_option) {
        error = "window options do not go with --headless";
        return false;
    }
    return true;
}
