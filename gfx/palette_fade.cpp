#include "gfx/frame.h"
#include "platform/services.h"

// The scratch table is local, so successive fades all start from `palette`.
void fade_palette(std::uint16_t percent) {
    std::uint8_t scratch[768];
    for (int i = 0; i < 768; ++i) {
        scratch[i] = static_cast<std::uint8_t>((static_cast<unsigned>(palette[i]) * percent) / 100);
    }
    set_palette(scratch);
}
