// The DAC's 6-bit colour steps as the 8-bit values a present-day display takes.
#pragma once

#include <cstdint>

constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}
