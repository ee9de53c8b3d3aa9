/*
 * Refuses a picture with a side above 16384 or more than 256 << 20 pixels; 16384x16384 meets both
 * limits exactly and passes.
 */
#include "cut/picture.h"

#include "cut/failure.h"

void check_picture_size(const std::string& name, std::int64_t width, std::int64_t height) {
    if (width > LARGEST_SIDE || height > LARGEST_SIDE || std::uint64_t(width) * std::uint64_t(height) > LARGEST_PIXELS) {
        throw Failure(name, "its header claims " + std::to_string(width) + "x" + std::to_string(height) +
                                " pixels, more than the 16384 a side this reads");
    }
}
