// Each input is a PNG for the browser build's own decoder: it must be refused with
// a PictureError or decoded whole, every sample in range for its depth.
#include <cstdint>
#include <cstdlib>

#include "formats/pictures/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureLimits limits;
    limits.largest_pixels = 1 << 20;  // larger ones only cost time
    try {
        const DecodedPng png = decode_png(data, size, limits, false);
        if (png.samples.size() != std::size_t(png.width) * png.height * png.channels) std::abort();
        if (png.bits < 8) {
            for (const std::uint8_t s : png.samples) {
                if (s >= (1 << png.bits)) std::abort();
            }
        }
    } catch (const PictureError&) {
    }
    return 0;
}
