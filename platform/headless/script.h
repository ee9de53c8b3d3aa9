// The headless script: one command per line, parsed whole before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    enum Kind { wait_ms, wait_frames, keys, shot } kind;
    std::int64_t amount = 0;           // milliseconds or frames
    std::vector<std::uint8_t> bytes;   // scan-code bytes to post, for keys
    std::string file;                  // for shot
};

// False with `error` set ("line N: ...") when the script has an unknown command or key.
bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error);
