// The PC speaker: channel 2 of the interval timer (data 42h, control 43h), gated
// by bits 0 and 1 of port 61h. It sounds 1193182 / divisor hertz while both are set.
#include <atomic>
#include <cstdio>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

namespace {
// The timer counts at 1193182 Hz, the 14.31818 MHz crystal over 12. tone_on keeps
// the divisor 1193181 / hertz that the tone service has always used, so a tone
// sounds a hair off the hertz asked for; the trace quotes the hertz asked for.
constexpr double TIMER_HZ = 1193182.0;
constexpr unsigned DIVISOR_BASE = 1193181;

constexpr std::uint8_t GATE_AND_DATA = 0x03;  // port 61h: bit 0 gates channel 2, bit 1 drives the cone
constexpr int CHANNEL_SHIFT = 6;              // bits 7-6 of a control word pick the channel
constexpr std::uint8_t CHANNEL2_SQUARE_WAVE = 0xB6;  // channel 2, low byte then high, mode 3

std::uint16_t divisor = 0;
bool expect_high_byte = false;
std::uint8_t port_61h = 0;
std::atomic<double> sounding_hz{0.0};

void update_output() {
    const bool on = (port_61h & GATE_AND_DATA) == GATE_AND_DATA;
    const std::uint32_t d = divisor == 0 ? 0x10000u : divisor;
    const double hz = on ? TIMER_HZ / d : 0.0;
    if (hz == sounding_hz.load()) return;
    sounding_hz.store(hz);
    report_speaker_change(hz);
}
}  // namespace

void reset_speaker() {
    divisor = 0;
    expect_high_byte = false;
    port_61h = 0;
    sounding_hz.store(0.0);
}

double machine_speaker_hz() { return sounding_hz.load(); }

void pit_write_control(std::uint8_t value) {
    if ((value >> CHANNEL_SHIFT) == 2) expect_high_byte = false;  // channel 2: low byte comes first
}

void pit_write_channel2(std::uint8_t value) {
    if (expect_high_byte) {
        divisor = static_cast<std::uint16_t>((divisor & 0x00FF) | (value << 8));
    } else {
        divisor = static_cast<std::uint16_t>((divisor & 0xFF00) | value);
    }
    expect_high_byte = !expect_high_byte;
    update_output();
}

std::uint8_t speaker_port_read() { return port_61h; }

void speaker_port_write(std::uint8_t value) {
    port_61h = value;
    update_output();
}

void tone_on(int hertz) {
    if (hertz <= 0) return;
    const unsigned d = DIVISOR_BASE / static_cast<unsigned>(hertz);
    write_port(PIT_CONTROL_PORT, CHANNEL2_SQUARE_WAVE);
    write_port(PIT_CHANNEL2_PORT, static_cast<std::uint8_t>(d & 0xFF));
    write_port(PIT_CHANNEL2_PORT, static_cast<std::uint8_t>(d >> 8));
    write_port(SPEAKER_PORT, read_port(SPEAKER_PORT) | GATE_AND_DATA);
    char line[32];
    std::snprintf(line, sizeof line, "tone %d", hertz);
    trace_event(line);
}

void tone_off() {
    write_port(SPEAKER_PORT, read_port(SPEAKER_PORT) & ~GATE_AND_DATA);
    trace_event("tone off");
}
