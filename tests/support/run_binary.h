// Runs the real kelmosa binary headless in a scratch folder of its own, as a user
// would see it: exit status, standard output and error, the trace and the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Ends the title with Enter, lets its cycle run out, then quits point mode with Alt+X.
inline constexpr const char* SKIP_TITLE = "tap Enter\nwait 3500\n";
inline constexpr const char* QUIT = "down Alt\ndown X\nwait 100\nup X\nup Alt\n";

struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void write_text(const std::string& name, const std::string& text) const;
    std::vector<std::uint8_t> read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Copies a file from tests/fixtures under a name of the test's choosing.
    void copy_fixture(const std::string& fixture, const std::string& as) const;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> trace;  // "TIME EVENT" lines
    // The events without their times.
    std::vector<std::string> events() const;
};

// Writes `script` into the folder and runs `kelmosa --headless --script ... --trace ...`
// there, with any further arguments.
RunResult run_kelmosa(const ScratchDir& dir, const std::string& script,
                      const std::vector<std::string>& extra_args = {});
// Runs the binary with exactly these arguments in the folder.
RunResult run_kelmosa_args(const ScratchDir& dir, const std::vector<std::string>& args);
