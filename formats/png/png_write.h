// PNG files made in memory: 8-bit indexed with all 256 palette entries in their
// order, or 8-bit RGBA. No time, no text and fixed compression, so a picture always
// gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

// `pixels` holds width x height indices, row by row; `rgb` the 768 bytes of the
// palette. `transparent` is an index to mark fully transparent in a tRNS chunk, or -1.
std::vector<std::uint8_t> indexed_png(int width, int height, const std::uint8_t* pixels,
                                      const std::uint8_t* rgb, int transparent = -1);

// `rgba` holds width x height pixels of 4 bytes, row by row.
std::vector<std::uint8_t> rgba_png(int width, int height, const std::uint8_t* rgba);
