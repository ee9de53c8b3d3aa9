/*
 * Parses script text into a list of commands, with key names and typed text already turned into
 * the scan-code bytes the keyboard would send. Each line is split into a verb and a trimmed rest;
 * `type` alone goes back to the raw line, where blanks count. The first bad line ends the parse
 * with its number in `error`, and the commands before it stay in the list, so a caller must heed
 * the result.
 */
#include "platform/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/machine/pc_keyboard.h"

namespace {
constexpr PcKey SHIFT_KEY{PC_LEFT_SHIFT, false};

// Appends the bytes of a key going down or coming up.
void add_key(std::vector<std::uint8_t>& bytes, const PcKey& key, bool down) {
    std::uint8_t sent[2];
    // pc_key_bytes fills `sent` and returns how many bytes it used, and insert copies just those.
    bytes.insert(bytes.end(), sent, sent + pc_key_bytes(key, down, sent));
}

// What `type` can type: the characters of a line, with Enter for a line break.
const PcKeyboardKey* key_typing(char c, bool& shift) {
    // Enter and refused characters never reach pc_key_typing, so the flag is cleared here for
    // them.
    shift = false;
    if (c == '\n') return pc_key_named("Enter");
    if (c == '\t' || (c >= ' ' && c <= '~')) return pc_key_typing(c, shift);
    return nullptr;
}

bool parse_count(const std::string& word, std::int64_t& value) {
    // Twelve digits keep a single wait within 64 bits once it is in nanoseconds: 999999999999 ms
    // is just under 10^18. Signs fail the digit test below, so no count is negative.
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

bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // getline leaves the \r of a Windows line end. `type` reads `raw`, and would otherwise
        // fail on it as a character no key types.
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
        if (verb == "wait") {
            std::istringstream words(rest);
            std::string amount, unit, extra;
            // A missing word stays empty: "wait 5" leaves `unit` empty and means milliseconds,
            // while "wait 5 frames now" fills `extra` and is refused.
            words >> amount >> unit >> extra;
            if (!parse_count(amount, command.amount) || !extra.empty() ||
                !(unit.empty() || unit == "frames" || unit == "frame")) {
                return fail("wait takes a number of milliseconds, or a number and 'frames'");
            }
            command.kind = unit.empty() ? ScriptCommand::wait_ms : ScriptCommand::wait_frames;
        } else if (verb == "down" || verb == "up" || verb == "tap") {
            const PcKeyboardKey* named = pc_key_named(rest);
            if (named == nullptr) return fail("unknown key '" + rest + "'");
            command.kind = ScriptCommand::keys;
            // A tap passes both tests, so its bytes go down first and then up.
            if (verb != "up") add_key(command.bytes, named->key, true);
            if (verb != "down") add_key(command.bytes, named->key, false);
        } else if (verb == "type") {
            // The rest of the line as it stands, spaces included, from just past the
            // one blank that ends the verb; \n is Enter and \\ a backslash.
            const std::size_t text_start = raw.find(verb) + verb.size() + 1;
            // A bare "type" ends before text_start, where substr would throw, so it types nothing.
            // From "type  ab", with two blanks, the text is " ab".
            const std::string typed = space == std::string::npos ? "" : raw.substr(text_start);
            command.kind = ScriptCommand::keys;
            for (std::size_t i = 0; i < typed.size(); ++i) {
                char c = typed[i];
                // Any other backslash, or one at the end of the line, is typed as itself. Skipping
                // the second character of a pair makes \\n a backslash and an n, not Enter.
                if (c == '\\' && i + 1 < typed.size() && (typed[i + 1] == 'n' || typed[i + 1] == '\\')) {
                    c = typed[i + 1] == 'n' ? '\n' : '\\';
                    ++i;
                }
                bool shift = false;
                const PcKeyboardKey* typing = key_typing(c, shift);
                if (typing == nullptr) return fail(std::string("no key types '") + c + "'");
                // Shift is held around this one key and released after it, so "Ab" sends the b
                // without it.
                if (shift) add_key(command.bytes, SHIFT_KEY, true);
                add_key(command.bytes, typing->key, true);
                add_key(command.bytes, typing->key, false);
                if (shift) add_key(command.bytes, SHIFT_KEY, false);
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
