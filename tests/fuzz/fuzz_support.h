// What both fuzz targets need: a host for the machine and a file of their own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "platform/machine.h"

// A host with nothing planned: machine time runs on, nothing is shown or recorded.
class QuietHost final : public Host {
public:
    MachineTime next_deadline() override { return LLONG_MAX; }
    void poll(MachineTime) override {}
    void refresh(MachineTime) override {}
};

// One file in a private folder, rewritten with each input and removed at exit.
class InputFile {
public:
    explicit InputFile(const char* name) {
        // tmpfs when there is one: a disk file system flushes each rewritten file
        const char* base = std::getenv("TMPDIR");
        if (base == nullptr) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/kelmosa-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        path_ = folder_ + "/" + name;
    }
    ~InputFile() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    const char* write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
        return path_.c_str();
    }

private:
    std::string folder_;
    std::string path_;
};

// A machine with the quiet host attached, once per process.
inline void attach_quiet_host() {
    static QuietHost host;
    static const bool attached = [] {
        machine_attach(&host);
        machine_reset();
        return true;
    }();
    (void)attached;
}
