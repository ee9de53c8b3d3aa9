// The machine's clock. Time passes only at the time points the program reaches;
// at each, queued key bytes are handed to vector 9. A display refresh shows the
// screen as it stands at the first time point after it, so that a frame copied at a
// refresh, and what is printed straight after it, are on the display from then on.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

namespace {
Host* attached_host = nullptr;
TypedText typed_text = TypedText::from_keys;  // the host's, so a reset keeps it
MachineTime now = 0;
std::int64_t next_refresh = 1;  // index of the first refresh after `now`
std::uint64_t frames_presented = 0;
bool refresh_due = false;       // a refresh has passed that the host has not shown yet
// Before this machine time no refresh, host deadline or key byte is due, as far as
// the clock knows: the short time points only add up until then.
MachineTime quiet_until = 0;
}  // namespace

void machine_attach(Host* host, TypedText typed) {
    attached_host = host;
    typed_text = typed;
    quiet_until = 0;
}
Host* machine_host() { return attached_host; }
bool host_posts_text() { return typed_text == TypedText::from_host; }
MachineTime machine_now() { return now; }
std::uint64_t machine_frames_presented() { return frames_presented; }

MachineTime last_refresh_time() { return refresh_time(next_refresh - 1); }

void machine_reset() {
    now = 0;
    next_refresh = 1;
    frames_presented = 0;
    refresh_due = false;
    quiet_until = 0;
    reset_keyboard_controller();
    reset_system_keyboard();
    reset_console();
    reset_vga();
    reset_speaker();
}

void machine_stop(int status) { throw MachineStop{status}; }

void advance_to(MachineTime target) {
    if (refresh_due) {
        refresh_due = false;
        attached_host->refresh(last_refresh_time());
    }
    for (;;) {
        const MachineTime refresh = refresh_time(next_refresh);
        const MachineTime deadline = std::max(attached_host->next_deadline(), now);
        const MachineTime step = std::min({target, refresh, deadline});
        now = step;
        if (step == refresh) {
            // Nothing has run since the last refresh: it showed what this one would.
            if (refresh_due) attached_host->refresh(last_refresh_time());
            ++next_refresh;
            refresh_due = true;
            attached_host->poll(now);
        } else if (step == deadline) {
            attached_host->poll(now);
        }
        deliver_keyboard_interrupts();
        if (now >= target) {
            const MachineTime next = attached_host->next_deadline();
            if (next > now) {
                const bool quiet = !refresh_due && !keyboard_input_waiting();
                quiet_until = quiet ? std::min(refresh_time(next_refresh), next) : 0;
                return;
            }
        }
    }
}

void quiet_stretch_ends() { quiet_until = 0; }

void trace_event(std::string_view event) {
    quiet_until = 0;  // a host may plan new deadlines on what it sees
    attached_host->trace(now, event);
}

void report_file_event(const FileEvent& event) {
    quiet_until = 0;
    attached_host->file_event(event);
}

void report_speaker_change(double hz) {
    quiet_until = 0;
    if (attached_host != nullptr) attached_host->speaker_changed(hz);
}

void screen_copy_begins() { advance_to(refresh_time(next_refresh)); }

void screen_copy_ends() {
    ++frames_presented;
    char line[32];
    std::snprintf(line, sizeof line, "frame %" PRIu64, frames_presented);
    trace_event(line);
}

// The fast path of the short time points, the same as advance_to while no refresh,
// host deadline or key byte is due: time only adds up. Counted waits pass hundreds
// of thousands of these a second.
void short_time_point(MachineTime length) {
    const MachineTime target = now + length;
    if (target < quiet_until) {
        now = target;
        return;
    }
    advance_to(target);
}

void count_point() { short_time_point(COUNT_TIME); }
void poll_point() { short_time_point(POLL_TIME); }
void delay_ms(int milliseconds) { advance_to(now + std::max(0, milliseconds) * MS); }

std::string trace_quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}
