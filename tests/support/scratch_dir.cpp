/*
 * Gives a test a folder of its own under the system's temporary folder, with helpers to fill and
 * read it, and removes it at the end. CurrentFolder changes the process's working folder and puts
 * the old one back. Both destructors pass an error_code, so a failed clean-up is ignored instead
 * of thrown.
 */
#include "support/scratch_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

// A new folder of the test's own, on Linux and Windows alike: a name that was not
// there, made in one step.
ScratchDir::ScratchDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "kelmosa-test-%08x", static_cast<unsigned>(random()));
        const fs::path folder = fs::temp_directory_path() / name;
        std::error_code error;
        // create_directory gives false without an error when the folder is already there, and then
        // another name is tried. A real error, such as a missing permission, would meet every name
        // alike, so it throws at once.
        if (fs::create_directory(folder, error)) {
            path = folder.generic_string();
            return;
        }
        if (error) throw std::runtime_error("cannot make a scratch folder: " + error.message());
    }
    throw std::runtime_error("cannot make a scratch folder: every name taken");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void ScratchDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    // Binary mode keeps line ends as given; in text mode Windows would turn each "\n" into two
    // bytes.
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchDir::write_text(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
}

std::vector<std::uint8_t> ScratchDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchDir::exists(const std::string& name) const { return fs::exists(file(name)); }

void ScratchDir::copy_fixture(const std::string& fixture, const std::string& as) const {
    fs::copy_file(fs::path(KELMOSA_FIXTURES) / fixture, file(as), fs::copy_options::overwrite_existing);
}

// The old folder is noted before the change. The working folder belongs to the whole process, so
// nested guards must end in reverse order, as scopes do.
CurrentFolder::CurrentFolder(const std::string& path) : previous_(fs::current_path().string()) {
    fs::current_path(path);
}

CurrentFolder::~CurrentFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}
