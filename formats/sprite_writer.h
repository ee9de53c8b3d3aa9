// Writes sprite files: a 16-bit width, a 16-bit height (little-endian), then the
// width x height pixel bytes, row by row, and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The four header bytes alone, for files whose pixels are cut short or run on.
std::vector<std::uint8_t> sprite_header(int width, int height);

std::vector<std::uint8_t> sprite_file(int width, int height, const std::uint8_t* pixels);

// The same, written to `path`; false when the file could not be written whole.
bool write_sprite(const std::string& path, int width, int height, const std::uint8_t* pixels);

}  // namespace art
