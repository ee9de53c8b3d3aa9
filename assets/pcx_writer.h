// Writes 256-colour PCX pictures in the one layout the program's reader serves:
// 8 bits, one plane, each scan line encoded on its own, the palette at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// `pixels` is width x height bytes, row-major; `rgb` is 768 bytes of 8-bit red,
// green, blue. An odd width gets one pad byte of colour 0 per scan line, as PCX
// wants scan lines of an even length.
std::vector<std::uint8_t> pcx_file(int width, int height, const std::uint8_t* pixels, const std::uint8_t* rgb);

// The same, written to `path`; false when the file could not be written whole.
bool write_pcx(const std::string& path, int width, int height, const std::uint8_t* pixels,
               const std::uint8_t* rgb);

}  // namespace art
