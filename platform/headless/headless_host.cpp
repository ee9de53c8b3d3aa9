/*
 * Plays a script to the machine in place of a user, posting keys, writing shots and waiting on
 * machine time. make_headless_host parses the whole script first, so a mistake in its last line
 * stops the run before it starts. After that the machine asks next_deadline when to return, and
 * poll carries on from next_ at script_time_. A wait never sleeps: it only moves the deadline.
 */
#include "platform/headless/headless_host.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/file_open.h"
#include "platform/headless/script.h"
#include "platform/machine.h"
#include "platform/host_support/png_shot.h"

namespace {
constexpr MachineTime FRAME_WAIT_LIMIT = 10 * SECOND;
constexpr MachineTime IDLE_LIMIT = 60 * SECOND;
constexpr int EXIT_SCRIPT_ENDED = 3;

class HeadlessHost final : public Host {
public:
    HeadlessHost(std::vector<ScriptCommand> commands, std::FILE* trace)
        : commands_(std::move(commands)), trace_(trace) {}

    ~HeadlessHost() override {
        if (trace_ != nullptr) std::fclose(trace_);
    }

    MachineTime next_deadline() override {
        // This is the latest moment to look again; the polls at each refresh notice the frames
        // sooner.
        if (waiting_for_frames_) return frames_deadline_;
        if (next_ < commands_.size()) return script_time_;
        return script_time_ + IDLE_LIMIT;
    }

    void poll(MachineTime now) override {
        if (waiting_for_frames_) {
            if (machine_frames_presented() < frames_target_ && now < frames_deadline_) return;
            waiting_for_frames_ = false;
            // Waits that follow count from the moment the frames came or the limit passed, not
            // from before the frame wait.
            script_time_ = now;
        }
        if (now < script_time_) return;
        while (next_ < commands_.size()) {
            const ScriptCommand& command = commands_[next_++];
            switch (command.kind) {
                case ScriptCommand::wait_ms:
                    // Adding to script_time_ and not to `now` keeps late polls from stretching the
                    // script. With waits of 100 and 50 ms from 0 and a poll at 120, the first is
                    // over and the second ends at 150. next_ has already moved on, so the next
                    // poll starts after the wait.
                    script_time_ += command.amount * MS;
                    if (script_time_ > now) return;
                    break;
                case ScriptCommand::wait_frames:
                    waiting_for_frames_ = true;
                    // The target counts from the frames already shown, so "wait 2 frames" at frame
                    // 40 ends at 42.
                    frames_target_ = machine_frames_presented() + static_cast<std::uint64_t>(command.amount);
                    frames_deadline_ = now + FRAME_WAIT_LIMIT;
                    return;
                case ScriptCommand::keys:
                    for (const std::uint8_t byte : command.bytes) machine_post_key_byte(byte);
                    break;
                case ScriptCommand::shot:
                    if (!write_indexed_png(command.file, machine_screen(), machine_dac())) {
                        std::fprintf(stderr, "kelmosa: cannot write shot %s\n", command.file.c_str());
                    }
                    break;
            }
        }
        // Reached only when no command is left; script_time_ then stands at the end of the last
        // wait, and the idle limit runs from there.
        if (now >= script_time_ + IDLE_LIMIT) {
            std::fprintf(stderr, "script ended but the program is still running\n");
            machine_stop(EXIT_SCRIPT_ENDED);
        }
    }

    void refresh(MachineTime) override {}

    void trace(MachineTime now, std::string_view event) override {
        if (trace_ == nullptr) return;
        // The event is a string_view, which need not end in a null, so its length goes with it.
        std::fprintf(trace_, "%" PRId64 " %.*s\n", now / MS, static_cast<int>(event.size()), event.data());
    }

private:
    std::vector<ScriptCommand> commands_;
    std::FILE* trace_;
    std::size_t next_ = 0;
    MachineTime script_time_ = 0;
    bool waiting_for_frames_ = false;
    std::uint64_t frames_target_ = 0;
    MachineTime frames_deadline_ = 0;
};

// The whole script, read as the program reads its files: a folder or a FIFO is not
// a script, and nothing waits.
bool read_script(const std::string& path, std::string& text) {
    const int fd = open_for_reading(path.c_str());
    if (fd < 0) return false;
    char chunk[4096];
    ssize_t got = 0;
    // A read interrupted by a signal is tried again and adds nothing; 0 at the end of the file or
    // another error ends the loop.
    while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) text.append(chunk, static_cast<std::size_t>(got));
    }
    // close may change errno, which the caller puts in its message.
    const int error = errno;
    close(fd);
    errno = error;
    return got == 0;
}
}  // namespace

std::unique_ptr<Host> make_headless_host(const HeadlessOptions& options, std::string& error) {
    std::string text;
    if (!read_script(options.script_path, text)) {
        error = "cannot read script " + options.script_path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::vector<ScriptCommand> commands;
    std::string why;
    if (!parse_script(text, commands, why)) {
        error = options.script_path + ": " + why;
        return nullptr;
    }
    // Opened last, since "wb" empties an existing trace: a script that fails to parse leaves it
    // untouched. The host owns the file from here and closes it.
    std::FILE* trace = nullptr;
    if (!options.trace_path.empty()) {
        trace = std::fopen(options.trace_path.c_str(), "wb");
        if (trace == nullptr) {
            error = "cannot write trace " + options.trace_path;
            return nullptr;
        }
    }
    return std::make_unique<HeadlessHost>(std::move(commands), trace);
}
