// Make codes of PC keyboard scan code set 1 that the program reads.
#pragma once

#include <cstdint>

constexpr std::uint8_t KEY_ESC = 0x01;
constexpr std::uint8_t KEY_ENTER = 0x1C;
constexpr std::uint8_t KEY_S = 0x1F;
constexpr std::uint8_t KEY_L = 0x26;
constexpr std::uint8_t KEY_X = 0x2D;
constexpr std::uint8_t KEY_ALT = 0x38;
constexpr std::uint8_t KEY_SPACE = 0x39;
constexpr std::uint8_t KEY_F1 = 0x3B;
constexpr std::uint8_t KEY_UP = 0x48;
constexpr std::uint8_t KEY_LEFT = 0x4B;
constexpr std::uint8_t KEY_RIGHT = 0x4D;
constexpr std::uint8_t KEY_DOWN = 0x50;
