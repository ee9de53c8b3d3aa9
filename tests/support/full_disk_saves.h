// The saves tried on a disk with little room, the same on Linux and on Windows: the
// files a case starts with, what it writes, and how many of those fit on a disk of
// 64 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FullDiskSave {
    using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

    const char* name;
    std::vector<std::pair<const char*, std::size_t>> before;  // files and sizes; "link" is a link to "real"
    std::vector<std::pair<const char*, std::size_t>> write;   // in order
    std::size_t whole;                                        // how many fit

    // The files it starts with, in order, of 'o's: all but "link", which is made after "real".
    Files old_files() const;
    bool has_link() const;
    // What it writes, of 'n's, each name after `folder` (which ends in the separator).
    Files new_files(const std::string& folder) const;
    // What each file holds once it has run: the writes that fit, and what was there
    // for the rest ("link" writes "real").
    std::map<std::string, std::vector<std::uint8_t>> files_after() const;
};

extern const std::vector<FullDiskSave> FULL_DISK_SAVES;
