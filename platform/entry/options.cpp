#include "platform/entry/options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <map>
#include <vector>

namespace {
bool parse_int(const std::string& text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// One of the host's options: its names, whether it takes a value, whether it is the
// window's (which --headless refuses), and what one use of it does to the line:
// false with `error` set for a bad value.
struct HostOption {
    const char* names;
    bool takes_value;
    bool window;
    bool (*take)(CommandLine& line, const std::string& value, std::string& error);
};

bool take_scale(CommandLine& line, const std::string& value, std::string& error) {
    if (parse_int(value, 1, 16, line.window_options.scale)) return true;
    error = "--scale takes a whole number from 1 to 16, not '" + value + "'";
    return false;
}

bool take_scaling(CommandLine& line, const std::string& value, std::string& error) {
    const std::pair<const char*, Scaling> modes[] = {
        {"sharp", Scaling::sharp}, {"nearest", Scaling::nearest}, {"integer", Scaling::integer}};
    for (const auto& [name, mode] : modes) {
        if (value == name) {
            line.window_options.scaling = mode;
            return true;
        }
    }
    error = "--scaling takes sharp, nearest or integer, not '" + value + "'";
    return false;
}

bool take_volume(CommandLine& line, const std::string& value, std::string& error) {
    if (parse_int(value, 0, 100, line.window_options.volume)) return true;
    error = "--volume takes a whole number from 0 to 100, not '" + value + "'";
    return false;
}

bool take_folder(CommandLine& line, const std::string& value, std::string& error) {
    if (!value.empty()) {
        line.folder = value;
        return true;
    }
    error = "--dir takes a folder, not an empty name";
    return false;
}

const HostOption OPTIONS[] = {
    {"-h,--help", false, false, [](CommandLine& l, const std::string&, std::string&) { return l.help = true; }},
    {"--version", false, false, [](CommandLine& l, const std::string&, std::string&) { return l.version = true; }},
    {"--headless", false, false, [](CommandLine& l, const std::string&, std::string&) { return l.headless = true; }},
    {"--script", true, false,
     [](CommandLine& l, const std::string& v, std::string&) {
         l.headless_options.script_path = v;
         return true;
     }},
    {"--trace", true, false,
     [](CommandLine& l, const std::string& v, std::string&) {
         l.headless_options.trace_path = v;
         return true;
     }},
    {"--dir", true, false, take_folder},
    {"--pictures-folder", false, false,
     [](CommandLine& l, const std::string&, std::string&) { return l.pictures_folder = true; }},
    {"--scale", true, true, take_scale},
    {"--scaling", true, true, take_scaling},
    {"--volume", true, true, take_volume},
    {"--square-pixels", false, true,
     [](CommandLine& l, const std::string&, std::string&) { return l.window_options.square_pixels = true; }},
    {"--quiet", false, true, [](CommandLine& l, const std::string&, std::string&) { return l.window_options.quiet = true; }},
    {"--fullscreen", false, true,
     [](CommandLine& l, const std::string&, std::string&) { return l.window_options.fullscreen = true; }},
    {"--mute", false, true, [](CommandLine& l, const std::string&, std::string&) { return l.window_options.mute = true; }},
};

// CLI11 reads "--flag=VALUE" as the flag set to VALUE, and "--opt=" as --opt with its
// value still to come. Here a flag takes no value, and an empty one after the sign is
// the empty value. Returns the words for CLI11, in CLI11's reversed order.
bool words_for_cli11(const CLI::App& app, int argc, char** argv, std::vector<std::string>& words,
                     std::string& error) {
    for (int i = argc - 1; i >= 1; --i) {
        const std::string word = argv[i];
        const std::size_t equals = word.find('=');
        const CLI::Option* option = nullptr;
        if (word.rfind("--", 0) == 0 && equals != std::string::npos) {
            option = app.get_option_no_throw(word.substr(0, equals));
        }
        if (option != nullptr && option->get_items_expected_max() == 0) {
            error = word.substr(0, equals) + " takes no value";
            return false;
        }
        if (option != nullptr && equals + 1 == word.size()) {
            words.push_back("");
            words.push_back(word.substr(0, equals));
        } else {
            words.push_back(word);
        }
    }
    return true;
}
// The options given go together: false with `error` naming the first pair that does not.
bool options_agree(const CommandLine& line, bool window_option, std::string& error) {
    const HeadlessOptions& files = line.headless_options;
    const std::pair<bool, const char*> faults[] = {
        {line.pictures_folder && !line.folder.empty(), "--dir and --pictures-folder name two folders; give one"},
        {line.headless && files.script_path.empty(), "--headless needs --script FILE"},
        {!line.headless && (!files.script_path.empty() || !files.trace_path.empty()),
         "--script and --trace go with --headless"},
        {line.headless && window_option, "window options do not go with --headless"},
    };
    for (const auto& [fault, message] : faults) {
        if (fault) {
            error = message;
            return false;
        }
    }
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
    CLI::App app{"", "kelmosa"};
    // the same words on every system: on Windows too, /path is a file, not an option
    app.allow_windows_style_options(false);
    app.set_help_flag();  // the usage above is the help
    app.allow_extras();   // unknown words are named below, as the usage says
    std::map<const CLI::Option*, const HostOption*> host_option;
    for (const HostOption& o : OPTIONS) {
        CLI::Option* option = o.takes_value ? app.add_option(o.names) : app.add_flag(o.names);
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        host_option[option] = &o;
    }
    std::vector<std::string> words;
    if (!words_for_cli11(app, argc, argv, words, error)) return false;
    try {
        app.parse(std::move(words));
    } catch (const CLI::ArgumentMismatch&) {
        // only the last word can lack its value: CLI11 takes the next word, whatever it is
        error = std::string(argv[argc - 1]) + " needs a value";
        return false;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    if (!app.remaining().empty()) {
        error = "unknown option '" + app.remaining().front() + "'";
        return false;
    }
    // Each use in the order given; a value option's uses take its values in turn.
    bool window_option = false;
    std::map<const CLI::Option*, std::size_t> uses;
    for (const CLI::Option* option : app.parse_order()) {
        const HostOption& o = *host_option.at(option);
        const std::string value = o.takes_value ? option->results().at(uses[option]++) : std::string();
        if (!o.take(line, value, error)) return false;
        window_option = window_option || o.window;
    }
    return line.help || line.version || options_agree(line, window_option, error);
}
