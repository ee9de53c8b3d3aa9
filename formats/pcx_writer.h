// Writes 256-colour PCX pictures in the one layout the program's reader serves:
// 8 bits, one plane, each scan line encoded on its own, the palette at the end.
#pragma once

#include <cstddef>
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

// The two pieces of a file, for files laid out otherwise (runs across scan lines,
// headers that lie). The 128-byte header: the window Xmin..Xmax, Ymin..Ymax, and
// the first 16 colours of `rgb` as the old colour map.
std::vector<std::uint8_t> pcx_header(int xmax, int ymax, int bytes_per_line, const std::uint8_t* rgb,
                                     int xmin = 0, int ymin = 0);
// Appends `count` bytes run-length encoded. A run never reaches past them, and a
// lone byte that would read as a run mark (C0h or more) is written as a run of one.
void encode_pcx_bytes(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t count);

}  // namespace art
