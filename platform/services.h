// What the program takes from the PC: BIOS video and text, the VGA DAC and
// display memory, the DOS console, the speaker, memory blocks and files, and the
// few hardware touches of the keyboard handler. The machine behind these calls
// lives in platform/machine; the program includes nothing else of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/video_modes.h"

// ---- Video: BIOS interrupt 10h and the VGA ----

// The display memory of mode 13h at segment A000h: what is written here shows at
// the display's next refresh.
extern std::uint8_t video_memory[65536];

// Function 00h: switches mode and clears the screen.
void set_video_mode(int mode);

// 768 bytes of red, green, blue (0..63) for colours 0 to 255, written through the
// DAC's ports once the vertical retrace has begun.
void set_palette(const std::uint8_t* table);

// ---- Text: the BIOS cursor and formatted output ----

// Function 02h, 1-based: column first.
void set_text_cursor(int column, int row);

// printf-style output at the text cursor: drawn onto the screen in mode 13h, sent to
// standard output in mode 03h.
void print_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- The DOS console ----

// One white-space-delimited word of typed input, echoed as it is typed. The rest of
// the line stays pending for the next read. Needs the system's keyboard handler.
void read_word(std::string& word);

// ---- The speaker and the millisecond wait ----

void tone_on(int hertz);
void tone_off();
void delay_ms(int milliseconds);

// ---- Memory blocks ----

std::uint8_t* obtain_block(std::uint32_t bytes);  // null when none can be had
void release_block(std::uint8_t* block);

// ---- Files, byte for byte ----

struct FileHandle;

enum class SeekFrom { start, end };

FileHandle* open_file_read(const char* name);  // null when it cannot be opened
FileHandle* create_file(const char* name);     // null when it cannot be created
std::size_t read_file(FileHandle* file, void* buffer, std::size_t bytes);
int read_file_byte(FileHandle* file);  // -1 at the end of the file
std::size_t write_file(FileHandle* file, const void* buffer, std::size_t bytes);
void seek_file(FileHandle* file, long offset, SeekFrom from);
// True when everything written reached the file. A created file replaces the one of
// its name only then; otherwise the old file stays as it was, unless it had to be
// written in place.
bool close_file(FileHandle* file);

// ---- The hardware touches of the keyboard handler ----

std::uint8_t read_port(std::uint16_t port);
void write_port(std::uint16_t port, std::uint8_t value);
void disable_interrupts();
void enable_interrupts();

using InterruptHandler = void (*)();
InterruptHandler get_interrupt_vector(int number);
void set_interrupt_vector(int number, InterruptHandler handler);

// ---- Time points: the only places where machine time passes ----

// A 64000-byte copy into display memory: time runs on to the next refresh before
// it, and the frame counts as presented after it.
void screen_copy_begins();
void screen_copy_ends();
// One count of a counted wait.
void count_point();
// One turn of a loop that does nothing but wait for a key.
void poll_point();
