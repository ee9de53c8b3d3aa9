// The machine's clock. Time passes only at the time points the program reaches;
// at each, queued key bytes are handed to vector 9, and every display refresh on
// the way is shown by the host.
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
}  // namespace

void machine_attach(Host* host, TypedText typed) {
    attached_host = host;
    typed_text = typed;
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
    reset_keyboard_controller();
    reset_system_keyboard();
    reset_console();
    reset_vga();
    reset_speaker();
}

void machine_stop(int status) { throw MachineStop{status}; }

void advance_to(MachineTime target) {
    for (;;) {
        const MachineTime refresh = refresh_time(next_refresh);
        const MachineTime deadline = std::max(attached_host->next_deadline(), now);
        const MachineTime step = std::min({target, refresh, deadline});
        now = step;
        if (step == refresh) {
            ++next_refresh;
            attached_host->refresh(now);
            attached_host->poll(now);
        } else if (step == deadline) {
            attached_host->poll(now);
        }
        deliver_keyboard_interrupts();
        if (now >= target && attached_host->next_deadline() > now) return;
    }
}

void trace_event(std::string_view event) { attached_host->trace(now, event); }

void screen_copy_begins() { advance_to(refresh_time(next_refresh)); }

void screen_copy_ends() {
    ++frames_presented;
    char line[32];
    std::snprintf(line, sizeof line, "frame %" PRIu64, frames_presented);
    trace_event(line);
}

void count_point() { advance_to(now + COUNT_TIME); }
void poll_point() { advance_to(now + POLL_TIME); }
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
