// Replacing a whole file by name with care: the old file stays whole until the new
// one is complete, and the file keeps its mode, owner, group and links. Where that
// cannot be had, the file is written in place with an ordinary open, which the
// kernel checks as it would for any program. No state is kept between calls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FileReplacement {
    int fd = -1;  // where the new bytes go

    // What replace_commit needs; not for callers.
    int folder_fd = -1;      // the folder of the name, synced after the rename
    std::string target;      // the name as given
    std::string link_name;   // the new file's name in its folder while it is linked
    bool unnamed = false;    // made with O_TMPFILE: no name until it is linked
    bool in_place = false;   // written through the name itself
    bool regular = false;    // a regular file: cut to length and synced
};

// Opens `name` for a new whole file. False, with errno saying why, when the name is
// a folder, FIFO, socket or block device, or cannot be opened or created.
bool replace_begin(const std::string& name, FileReplacement& out);

// Writes `bytes` through r.fd. Where a new file beside the old one runs out of room,
// it is dropped and the bytes go in place instead. Then flushes, syncs, and puts the
// file under its name. False, with errno, when the file is not whole; nothing of the
// new file is then left under any other name. Ends r either way.
bool replace_finish(FileReplacement& r, const void* bytes, std::size_t count);

// Ends r without touching the file of its name (unless writing in place had begun).
void replace_abandon(FileReplacement& r);

// replace_begin and replace_finish together.
bool write_whole_file(const std::string& name, const void* bytes, std::size_t count);

struct WholeFile {
    std::string name;
    const void* bytes = nullptr;
    std::size_t count = 0;
};

// Each file as write_whole_file writes it, with the disk and each folder synced once
// for them all. Returns files.size() when every file is whole; else the index of the
// first that is not, with errno saying why: the files before it are whole under
// their names, and it and those after it are as they were, or absent.
std::size_t write_whole_files(const std::vector<WholeFile>& files);
