#include "platform/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace {
struct NamedKey {
    const char* name;
    std::vector<std::uint8_t> make;
};

const std::vector<NamedKey>& named_keys() {
    static const std::vector<NamedKey> keys = {
        {"Esc", {0x01}},        {"Enter", {0x1C}},       {"Space", {0x39}},
        {"Backspace", {0x0E}},  {"Tab", {0x0F}},         {"Shift", {0x2A}},
        {"Ctrl", {0x1D}},       {"Alt", {0x38}},         {"RightAlt", {0xE0, 0x38}},
        {"F1", {0x3B}},         {"F2", {0x3C}},          {"F3", {0x3D}},
        {"F4", {0x3E}},         {"F5", {0x3F}},          {"F6", {0x40}},
        {"F7", {0x41}},         {"F8", {0x42}},          {"F9", {0x43}},
        {"F10", {0x44}},        {"F11", {0x57}},         {"F12", {0x58}},
        {"Up", {0xE0, 0x48}},   {"Down", {0xE0, 0x50}},  {"Left", {0xE0, 0x4B}},
        {"Right", {0xE0, 0x4D}}, {"KeypadUp", {0x48}},   {"KeypadDown", {0x50}},
        {"KeypadLeft", {0x4B}}, {"KeypadRight", {0x4D}}, {"KeypadEnter", {0xE0, 0x1C}},
    };
    return keys;
}

// Set 1 make codes of the letters and digits.
constexpr std::uint8_t LETTERS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::uint8_t DIGITS[10] = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                     0x06, 0x07, 0x08, 0x09, 0x0A};

// The US layout: the key of each printable character, and whether it needs Shift.
bool key_of_character(char c, std::uint8_t& code, bool& shift) {
    static const char* const plain = "-=[];'`\\,./ ";
    static const std::uint8_t plain_codes[] = {0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28,
                                               0x29, 0x2B, 0x33, 0x34, 0x35, 0x39};
    static const char* const shifted = "_+{}:\"~|<>?";
    static const std::uint8_t shifted_codes[] = {0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28,
                                                 0x29, 0x2B, 0x33, 0x34, 0x35};
    static const char* const shifted_digits = ")!@#$%^&*(";
    shift = false;
    if (c >= 'a' && c <= 'z') {
        code = LETTERS[c - 'a'];
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        code = LETTERS[c - 'A'];
        shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        code = DIGITS[c - '0'];
        return true;
    }
    if (c == '\n') {
        code = 0x1C;
        return true;
    }
    if (c == '\t') {
        code = 0x0F;
        return true;
    }
    for (int i = 0; plain[i] != '\0'; ++i) {
        if (plain[i] == c) {
            code = plain_codes[i];
            return true;
        }
    }
    for (int i = 0; shifted[i] != '\0'; ++i) {
        if (shifted[i] == c) {
            code = shifted_codes[i];
            shift = true;
            return true;
        }
    }
    for (int i = 0; shifted_digits[i] != '\0'; ++i) {
        if (shifted_digits[i] == c) {
            code = DIGITS[i];
            shift = true;
            return true;
        }
    }
    return false;
}

bool parse_count(const std::string& word, std::int64_t& value) {
    if (word.empty() || word.size() > 12) return false;
    for (const char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    value = std::strtoll(word.c_str(), nullptr, 10);
    return true;
}

std::string trim(const std::string& s) {
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}
}  // namespace

std::vector<std::uint8_t> key_make_codes(const std::string& name) {
    for (const NamedKey& key : named_keys()) {
        if (strcasecmp(key.name, name.c_str()) == 0) return key.make;
    }
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') return {LETTERS[c - 'A']};
        if (c >= '0' && c <= '9') return {DIGITS[c - '0']};
    }
    return {};
}

std::vector<std::uint8_t> break_codes_of(const std::vector<std::uint8_t>& make) {
    std::vector<std::uint8_t> out = make;
    out.back() = static_cast<std::uint8_t>(out.back() | 0x80);
    return out;
}

bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space + 1));
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptCommand command;
        command.line = number;
        if (verb == "wait") {
            std::istringstream words(rest);
            std::string amount, unit, extra;
            words >> amount >> unit >> extra;
            if (!parse_count(amount, command.amount) || !extra.empty() ||
                !(unit.empty() || unit == "frames" || unit == "frame")) {
                return fail("wait takes a number of milliseconds, or a number and 'frames'");
            }
            command.kind = unit.empty() ? ScriptCommand::wait_ms : ScriptCommand::wait_frames;
        } else if (verb == "down" || verb == "up" || verb == "tap") {
            const std::vector<std::uint8_t> make = key_make_codes(rest);
            if (make.empty()) return fail("unknown key '" + rest + "'");
            command.kind = ScriptCommand::keys;
            if (verb != "up") command.bytes = make;
            if (verb != "down") {
                const std::vector<std::uint8_t> brk = break_codes_of(make);
                command.bytes.insert(command.bytes.end(), brk.begin(), brk.end());
            }
        } else if (verb == "type") {
            // the rest of the line as it stands, with \n for Enter and \\ for a backslash
            const std::string typed = space == std::string::npos ? "" : raw.substr(raw.find(verb) + 5);
            command.kind = ScriptCommand::keys;
            for (std::size_t i = 0; i < typed.size(); ++i) {
                char c = typed[i];
                if (c == '\\' && i + 1 < typed.size() && (typed[i + 1] == 'n' || typed[i + 1] == '\\')) {
                    c = typed[i + 1] == 'n' ? '\n' : '\\';
                    ++i;
                }
                std::uint8_t code = 0;
                bool shift = false;
                if (!key_of_character(c, code, shift)) {
                    return fail(std::string("no key types '") + c + "'");
                }
                if (shift) command.bytes.push_back(0x2A);
                command.bytes.push_back(code);
                command.bytes.push_back(static_cast<std::uint8_t>(code | 0x80));
                if (shift) command.bytes.push_back(0xAA);
            }
        } else if (verb == "shot") {
            if (rest.empty()) return fail("shot takes a file name");
            command.kind = ScriptCommand::shot;
            command.file = rest;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        commands.push_back(std::move(command));
    }
    return true;
}
