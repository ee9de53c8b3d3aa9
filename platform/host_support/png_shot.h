// The screen as an 8-bit indexed PNG: the 64000 bytes as indices, the DAC's 256
// colours as the palette.
#pragma once

#include <cstdint>
#include <string>

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels,
                       const std::uint8_t* dac);
