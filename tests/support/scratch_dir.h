// A scratch folder of a test's own, removed with everything in it at the end; and
// a guard that works in a folder for its life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Makes `path` the current folder for the guard's life, for tests that call the
// program in-process on names relative to it.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string previous_;
};
