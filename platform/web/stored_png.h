// The 320x200 screen as the bytes of an 8-bit indexed PNG, made without zlib.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> stored_indexed_png(const std::uint8_t* pixels, const std::uint8_t* dac);
