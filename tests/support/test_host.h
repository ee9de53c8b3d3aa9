// A host for tests that call the program and the machine directly: it records the
// trace and posts key bytes at the machine times a test gives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

class TestHost final : public Host {
public:
    // Resets the machine and the program, and attaches this host.
    TestHost();
    ~TestHost() override;

    // Bytes to post when machine time reaches `at` (now, when it has passed).
    void post_at(MachineTime at, std::vector<std::uint8_t> bytes);
    void post_now(std::vector<std::uint8_t> bytes) { post_at(machine_now(), std::move(bytes)); }
    // Characters as the window host's text input posts them.
    void post_text_at(MachineTime at, const std::string& text);

    MachineTime next_deadline() override;
    void poll(MachineTime now) override;
    void refresh(MachineTime) override { ++refreshes; }
    void video_mode_changed(int mode) override { modes.push_back(mode); }
    void trace(MachineTime now, std::string_view event) override;
    // The line a window would show for each file event, as from the folder "/run".
    void file_event(const FileEvent& event) override;

    // The trace events without their times, and with them ("123 frame 4").
    std::vector<std::string> events;
    std::vector<std::string> timed_events;
    std::vector<std::string> file_lines;
    std::vector<int> modes;
    int refreshes = 0;
    // When set, the machine stops with this status once time reaches it: a guard
    // against a test whose program never returns.
    MachineTime stop_at = 600 * SECOND;

private:
    struct Posting {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    std::multimap<MachineTime, Posting> postings_;
};

// Events that start with `prefix`, in order.
std::vector<std::string> events_starting(const std::vector<std::string>& events, const std::string& prefix);
