// The I/O port space: each port the program or the BIOS touches goes to the
// device that answers it; the rest read FFh and ignore writes.
#include "platform/machine/machine_internal.h"
#include "platform/services.h"

std::uint8_t read_port(std::uint16_t port) {
    switch (port) {
        case 0x60: return keyboard_data_port();
        case 0x61: return speaker_port_read();
        case 0x3C9: return dac_read_data();
        case 0x3DA: return vga_status_port();
        default: return 0xFF;
    }
}

void write_port(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x20:
            if (value == 0x20) pic_end_of_interrupt();
            break;
        case 0x42: pit_write_channel2(value); break;
        case 0x43: pit_write_control(value); break;
        case 0x61: speaker_port_write(value); break;
        case 0x3C7: dac_read_index(value); break;
        case 0x3C8: dac_write_index(value); break;
        case 0x3C9: dac_write_data(value); break;
        default: break;
    }
}
