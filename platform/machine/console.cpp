// The DOS console's standard input: a line typed with echo and Backspace, handed
// to the program one white-space-delimited word at a time. The rest of a line
// waits for the next read.
#include <string>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

namespace {
std::string pending;  // what is left of the lines typed so far
std::size_t position = 0;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char next_key_character() {
    while (bios_buffer_empty()) poll_point();  // the console waits for typing
    return bios_buffer_pop();
}

// One line, up to and with its Enter, echoed at the text cursor.
std::string read_line() {
    std::string line;
    for (;;) {
        const char c = next_key_character();
        if (c == '\r') {
            bios_teletype('\r');
            bios_teletype('\n');
            line += '\n';
            return line;
        }
        if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                bios_teletype('\b');
                bios_teletype(' ');
                bios_teletype('\b');
            }
            continue;
        }
        if (c == '\t' || (c >= ' ' && c <= '~')) {
            line += c;
            bios_teletype(c == '\t' ? ' ' : c);
        }
    }
}
}  // namespace

void reset_console() {
    pending.clear();
    position = 0;
}

void read_word(std::string& word) {
    for (;;) {
        while (position < pending.size() && is_space(pending[position])) ++position;
        if (position < pending.size()) break;
        pending = read_line();
        position = 0;
    }
    const std::size_t start = position;
    while (position < pending.size() && !is_space(pending[position])) ++position;
    word.assign(pending, start, position - start);
    trace_event("word " + trace_quote(word));
}
