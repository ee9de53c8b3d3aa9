// The rest of the drawing toolkit, carried for completeness: the program never calls it.
#pragma once

#include <cstdint>

#include "gfx/frame.h"

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour, FrameBuffer destination);
void put_screen_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
// A block of (x2 - x1 + 1) x (y2 - y1 + 1) bytes copied whole, or without its 0s.
void put_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               FrameBuffer destination, const std::uint8_t* source);
void put_block_masked(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      FrameBuffer destination, const std::uint8_t* source);
