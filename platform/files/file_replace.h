// Replacing a whole file by name with care: the old file stays whole until the new
// one is complete, and the file keeps its mode, owner, group, extended attributes
// (ACLs among them) and links. Where that cannot be had, the file is written in
// place through its name, with an ordinary open that the kernel checks as it would
// for any program, and only once room for all of the new bytes is reserved in it.
// A save never goes in place for lack of room: without room it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/temporary_names.h"

// The owner and group a new file in a folder is given.
struct NewOwner {
    bool known = false;
    std::uint32_t uid = 0;  // uid_t and gid_t, which are 32 bits on Linux
    std::uint32_t gid = 0;
};

struct FileReplacement {
    int fd = -1;  // where the new bytes go

    // What replace_finish needs; not for callers.
    int folder_fd = -1;        // the folder of the name
    bool owns_folder = false;  // folder_fd is closed with the replacement
    std::string target;        // the name as given
    std::string link_name;     // the new file's temporary name in its folder while it has one
    bool unnamed = false;      // made with O_TMPFILE: no name until it is linked
    bool replacing = false;    // a file is under the name: the new one is renamed over it
    bool in_place = false;     // written through the name itself
    bool regular = false;      // in place: a regular file, reserved, cut to length
    bool created = false;      // in place: the open made the file, so a failure removes it
    std::int64_t old_size = 0;  // in place: the file's length before
};

// Opens `name` for a new whole file. False, with errno saying why, when the name is
// a folder, FIFO, socket or block device, or cannot be opened or created, or the
// disk has no room for a new file. The folder's temporaries that a killed save of
// this name left are removed first.
bool replace_begin(const std::string& name, FileReplacement& out);

// Writes `bytes` as the whole new file, syncs it, puts it under its name and syncs
// the folder. False, with errno, when the file is not whole: the file of the name is
// then as it was (unless it is written in place and the write fails after its room
// was reserved, which only an I/O error does), and nothing of the new file is left
// under any other name. Ends r either way.
bool replace_finish(FileReplacement& r, const void* bytes, std::size_t count);

// Ends r without touching the file of its name.
void replace_abandon(FileReplacement& r);

// replace_begin and replace_finish together.
bool write_whole_file(const std::string& name, const void* bytes, std::size_t count);

// Files derived from others, written one after another as their turn comes: each is
// whole under its name or as it was, without a sync of its own. A reader never sees
// a part of one, and a kill leaves each file old or new. With `durable`, finish()
// brings every file written to the disk: one sync of each file system, then each
// folder once.
class FileBatch {
public:
    explicit FileBatch(bool durable);
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Writes `count` bytes as the whole file `name`, after every file before it. False,
    // with errno, when it cannot: the file of that name is then as it was.
    bool write(const std::string& name, const void* bytes, std::size_t count);

    // The files written so far.
    std::size_t written() const { return written_.size(); }

    // With `durable`: brings the files written to the disk. Returns written() when
    // all are there, else the index (in the order written) of the first that could
    // not be, with errno saying why. Without `durable`, returns written().
    std::size_t finish();

private:
    struct Folder {
        std::map<std::string, std::vector<std::string>> temporaries;  // left, by the name they stand for
        int default_acl = -1;  // whether new files get an ACL from the folder; -1: not asked
        NewOwner new_owner;
    };
    struct Written {
        std::string name;
        std::size_t folder;  // into folder_names_; in place: npos, synced as written
    };
    int folder_fd(const std::string& folder);

    bool durable_;
    std::map<std::string, Folder> folders_;  // scanned for left temporaries
    std::vector<std::string> folder_names_;  // where names were made, each once
    std::string open_folder_;
    int open_folder_fd_ = -1;
    std::vector<Written> written_;
};

struct WholeFile {
    std::string name;
    const void* bytes = nullptr;
    std::size_t count = 0;
};

// The files through one FileBatch. Returns files.size() when every file is whole
// (and with `durable`, on the disk); else the index of the first that is not, with
// errno saying why: the files before it are whole under their names, and it and
// those after it are as they were.
std::size_t write_whole_files(const std::vector<WholeFile>& files, bool durable = true);
