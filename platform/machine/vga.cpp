// The VGA: display memory at A000h, the DAC (write index 3C8h, read index 3C7h,
// data 3C9h) and the input status register 3DAh with its vertical-retrace bit 3.
#include <cstring>

#include "platform/machine.h"
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

std::uint8_t video_memory[65536];

namespace {
constexpr std::uint8_t STATUS_VERTICAL_RETRACE = 0x08;  // bit 3 of 3DAh
constexpr int DAC_BYTES = 768;                         // 256 entries of R, G, B
constexpr std::uint8_t DAC_STEP_MASK = 0x3F;           // each takes 6 bits

int mode = MODE_03H;
std::uint8_t dac[DAC_BYTES];
int dac_write_position = 0;  // entry * 3 + component
int dac_read_position = 0;

// Vertical sync lasts two scan lines of 449 at 70 Hz; each read of the status
// register takes about a microsecond on the ISA bus.
constexpr MachineTime RETRACE_TIME = 64000;
constexpr MachineTime PORT_READ_TIME = 1000;

// The 256-colour palette the BIOS loads with mode 13h: the 16 EGA colours, 16
// greys, then 24 hues at three saturations and three intensities.
void load_default_palette() {
    static const std::uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static const std::uint8_t greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};
    static const std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Which level each of red, green and blue takes for the 24 hues, blue first.
    static const std::uint8_t hues[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    std::memset(dac, 0, sizeof dac);
    for (int i = 0; i < 16; ++i) {
        std::memcpy(&dac[i * 3], ega[i], 3);
        std::memset(&dac[(16 + i) * 3], greys[i], 3);
    }
    for (int ramp = 0; ramp < 9; ++ramp) {
        for (int h = 0; h < 24; ++h) {
            const int entry = 32 + ramp * 24 + h;
            for (int k = 0; k < 3; ++k) dac[entry * 3 + k] = levels[ramp][hues[h][k]];
        }
    }
}
}  // namespace

void reset_vga() {
    mode = MODE_03H;
    std::memset(video_memory, 0, sizeof video_memory);
    std::memset(dac, 0, sizeof dac);
    dac_write_position = dac_read_position = 0;
    reset_text_screen(MODE_03H);
}

const std::uint8_t* machine_screen() { return video_memory; }
const std::uint8_t* machine_dac() { return dac; }
int machine_video_mode() { return mode; }

void set_video_mode(int new_mode) {
    mode = new_mode;
    std::memset(video_memory, 0, sizeof video_memory);
    if (mode == MODE_13H) load_default_palette();
    reset_text_screen(mode);
    machine_host()->video_mode_changed(mode);
    trace_event(mode == MODE_13H ? "mode 13h" : "mode 03h");
}

void set_palette(const std::uint8_t* table) {
    write_port(DAC_WRITE_INDEX_PORT, 0);
    while ((read_port(VGA_STATUS_PORT) & STATUS_VERTICAL_RETRACE) == 0) {
    }
    for (int i = 0; i < DAC_BYTES; ++i) write_port(DAC_DATA_PORT, table[i]);
    trace_event("palette");
}

std::uint8_t vga_status_port() {
    advance_to(machine_now() + PORT_READ_TIME);
    return machine_now() - last_refresh_time() < RETRACE_TIME ? STATUS_VERTICAL_RETRACE : 0x00;
}

void dac_write_index(std::uint8_t index) { dac_write_position = index * 3; }
void dac_read_index(std::uint8_t index) { dac_read_position = index * 3; }

void dac_write_data(std::uint8_t value) {
    dac[dac_write_position] = value & DAC_STEP_MASK;
    dac_write_position = (dac_write_position + 1) % DAC_BYTES;
}

std::uint8_t dac_read_data() {
    const std::uint8_t value = dac[dac_read_position];
    dac_read_position = (dac_read_position + 1) % DAC_BYTES;
    return value;
}
