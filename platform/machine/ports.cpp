// The I/O port space: each port the program or the BIOS touches goes to the
// device that answers it; the rest read FFh and ignore writes.
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

namespace {
constexpr std::uint8_t NO_DEVICE = 0xFF;  // an unanswered read floats high
}  // namespace

std::uint8_t read_port(std::uint16_t port) {
    switch (port) {
        case KEYBOARD_DATA_PORT: return keyboard_data_port();
        case SPEAKER_PORT: return speaker_port_read();
        case DAC_DATA_PORT: return dac_read_data();
        case VGA_STATUS_PORT: return vga_status_port();
        default: return NO_DEVICE;
    }
}

void write_port(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case PIC_COMMAND_PORT:
            if (value == PIC_END_OF_INTERRUPT) pic_end_of_interrupt();
            break;
        case PIT_CHANNEL2_PORT: pit_write_channel2(value); break;
        case PIT_CONTROL_PORT: pit_write_control(value); break;
        case SPEAKER_PORT: speaker_port_write(value); break;
        case DAC_READ_INDEX_PORT: dac_read_index(value); break;
        case DAC_WRITE_INDEX_PORT: dac_write_index(value); break;
        case DAC_DATA_PORT: dac_write_data(value); break;
        default: break;
    }
}
