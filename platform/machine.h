// What the hosts and the entry point see of the machine: input to post, the
// display and the speaker to show and play, and the way out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host.h"

constexpr MachineTime MS = 1000000;                 // one millisecond
constexpr MachineTime SECOND = 1000 * MS;
constexpr MachineTime COUNT_TIME = 3000;            // one count of a counted wait
constexpr MachineTime POLL_TIME = MS;               // one turn of a key-waiting loop
constexpr int REFRESH_HZ = 70;                      // mode 13h's vertical refresh

// Time of the n-th display refresh (refresh 0 is at time 0).
constexpr MachineTime refresh_time(std::int64_t n) { return n * SECOND / REFRESH_HZ; }

// Where the console's typed characters come from. On the PC, the system's keyboard
// handler makes them of key bytes. A host with a layout of its own posts them
// instead (machine_post_text), and the handler then leaves printable keys alone.
enum class TypedText { from_keys, from_host };

// The machine reads the host's next_deadline() again after each of its calls to it.
void machine_attach(Host* host, TypedText typed = TypedText::from_keys);
Host* machine_host();
MachineTime machine_now();

// Input, in the order it arrives: a byte of PC scan code set 1 for the keyboard
// controller, or a printable character that the host's own layout produced.
void machine_post_key_byte(std::uint8_t byte);
void machine_post_text(char character);

// The display as it stands: 64000 bytes of screen memory and 768 bytes of 6-bit DAC.
const std::uint8_t* machine_screen();
const std::uint8_t* machine_dac();
int machine_video_mode();
std::uint64_t machine_frames_presented();

// The speaker: the frequency it sounds at, or 0 when silent. Safe from any thread.
double machine_speaker_hz();

// Puts every piece of the machine back as at power-on, time included: for tests.
void machine_reset();

// Escapes a text for the trace: line break as \n, quote and backslash with \.
std::string trace_quote(std::string_view text);

// Ends the run: unwinds to the entry point, which exits with `status`.
struct MachineStop {
    int status;
};
[[noreturn]] void machine_stop(int status);
