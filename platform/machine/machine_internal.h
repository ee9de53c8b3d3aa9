// Shared between the pieces of the machine; outside platform/machine only the tests see it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

// clock.cpp: time runs on to `target`, stopping at every refresh and host deadline
// on the way to show the display and take input.
void advance_to(MachineTime target);
void trace_event(std::string_view event);
void report_file_event(const FileEvent& event);
void report_speaker_change(double hz);
// Something the short time points' fast path does not watch has changed (a key
// byte was queued, or a test's host planned input between the machine's calls to
// it): the next one goes the whole way.
void quiet_stretch_ends();
// The time of the last refresh at or before now.
MachineTime last_refresh_time();
// Whether the attached host posts typed characters itself (TypedText::from_host).
bool host_posts_text();

// keyboard_controller.cpp: hands queued key bytes to whatever vector 9 holds.
constexpr std::uint16_t KEYBOARD_DATA_PORT = 0x60;
constexpr std::uint16_t PIC_COMMAND_PORT = 0x20;
constexpr std::uint8_t PIC_END_OF_INTERRUPT = 0x20;  // non-specific EOI, to the command port
void deliver_keyboard_interrupts();
// True while key bytes wait in the queue.
bool keyboard_input_waiting();
std::uint8_t keyboard_data_port();
void pic_end_of_interrupt();

// system_keyboard.cpp: the handler vector 9 holds until the program installs its own.
void system_keyboard_handler();
void bios_buffer_push(char character);
bool bios_buffer_empty();
char bios_buffer_pop();

// vga.cpp
constexpr std::uint16_t DAC_READ_INDEX_PORT = 0x3C7;
constexpr std::uint16_t DAC_WRITE_INDEX_PORT = 0x3C8;
constexpr std::uint16_t DAC_DATA_PORT = 0x3C9;
constexpr std::uint16_t VGA_STATUS_PORT = 0x3DA;  // input status register 1
std::uint8_t vga_status_port();
void dac_write_index(std::uint8_t index);
void dac_write_data(std::uint8_t value);
std::uint8_t dac_read_data();
void dac_read_index(std::uint8_t index);

// text.cpp: BIOS teletype output of one character at the text cursor.
void bios_teletype(char character);
void reset_text_screen(int mode);

// speaker.cpp
constexpr std::uint16_t PIT_CHANNEL2_PORT = 0x42;
constexpr std::uint16_t PIT_CONTROL_PORT = 0x43;
constexpr std::uint16_t SPEAKER_PORT = 0x61;  // system control port B: the speaker's gates
void pit_write_control(std::uint8_t value);
void pit_write_channel2(std::uint8_t value);
std::uint8_t speaker_port_read();
void speaker_port_write(std::uint8_t value);

// Each piece back to power-on, for machine_reset().
void reset_keyboard_controller();
void reset_system_keyboard();
void reset_console();
void reset_vga();
void reset_speaker();
