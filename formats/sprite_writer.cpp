/*
 * Builds the whole sprite in memory, header first and pixels after, and only then opens the file
 * to write it in one call.
 */
#include "formats/sprite_writer.h"

#include <algorithm>
#include <fstream>

namespace art {

std::vector<std::uint8_t> sprite_header(int width, int height) {
    // Low byte first: a width of 320 (0x140) gives 0x40, 0x01; bits above the sixteenth are
    // dropped.
    return {static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>((width >> 8) & 0xFF),
            static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>((height >> 8) & 0xFF)};
}

std::vector<std::uint8_t> sprite_file(int width, int height, const std::uint8_t* pixels) {
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> out = sprite_header(width, height);
    out.resize(4 + count);
    std::copy(pixels, pixels + count, out.begin() + 4);
    return out;
}

bool write_sprite(const std::string& path, int width, int height, const std::uint8_t* pixels) {
    const std::vector<std::uint8_t> bytes = sprite_file(width, height, pixels);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a late write error still shows in fail().
    file.close();
    return !file.fail();
}

}  // namespace art
