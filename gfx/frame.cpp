#include "gfx/frame.h"

#include <cstring>

#include "platform/services.h"

FrameBuffer screen = video_memory;
FrameBuffer work_buffer = nullptr;
FrameBuffer picture_buffer = nullptr;

std::uint8_t palette[768];

// 32000 16-bit words from first to last; memcpy is that copy. A copy onto the
// screen is a write into display memory, which the machine paces.
void copy_frame(FrameBuffer destination, const std::uint8_t* source) {
    const bool onto_screen = destination == screen;
    if (onto_screen) screen_copy_begins();
    std::memcpy(destination, source, FRAME_BYTES);
    if (onto_screen) screen_copy_ends();
}

void fill_frame(FrameBuffer destination, std::uint8_t colour) {
    std::memset(destination, colour, FRAME_BYTES);
}
