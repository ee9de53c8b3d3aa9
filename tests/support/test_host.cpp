/*
 * Stands in for a real host: input waits in postings_, ordered by machine time, and poll hands
 * over what is due. next_deadline names the next moment at which poll has something to do. The
 * machine's trace, file events and mode changes are kept for the test to check.
 */
#include "support/test_host.h"

#include <algorithm>
#include <climits>

#include "platform/host_support/file_notices.h"
#include "platform/machine/machine_internal.h"
#include "support/program_state.h"

TestHost::TestHost() {
    machine_attach(this);
    machine_reset();
    reset_program_state();
}

TestHost::~TestHost() { machine_attach(nullptr); }

void TestHost::post_at(MachineTime at, std::vector<std::uint8_t> bytes) {
    // A time already past is raised to now. Postings with equal times keep the order they were
    // made in.
    postings_.emplace(std::max(at, machine_now()), Posting{std::move(bytes), {}});
    quiet_stretch_ends();
}

void TestHost::post_text_at(MachineTime at, const std::string& text) {
    postings_.emplace(std::max(at, machine_now()), Posting{{}, text});
    quiet_stretch_ends();
}

MachineTime TestHost::next_deadline() {
    const MachineTime next = postings_.empty() ? LLONG_MAX : postings_.begin()->first;
    // With nothing posted, stop_at alone sets the deadline.
    return std::min(next, stop_at);
}

void TestHost::poll(MachineTime now) {
    while (!postings_.empty() && postings_.begin()->first <= now) {
        // Copied first, because erasing the entry destroys it; the entry is gone before its input
        // is handed over.
        const Posting posting = postings_.begin()->second;
        postings_.erase(postings_.begin());
        for (const std::uint8_t b : posting.bytes) machine_post_key_byte(b);
        for (const char c : posting.text) machine_post_text(c);
    }
    if (now >= stop_at) machine_stop(99);
}

void TestHost::trace(MachineTime now, std::string_view event) {
    events.emplace_back(event);
    timed_events.push_back(std::to_string(now / MS) + " " + std::string(event));
}

std::vector<std::string> events_starting(const std::vector<std::string>& events, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : events) {
        // Searching back from position 0 can match only at the start of the event.
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

void TestHost::file_event(const FileEvent& event) { file_lines.push_back(file_event_notice(event, "/run")); }
