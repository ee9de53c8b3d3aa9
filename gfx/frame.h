// The 320x200 frames of 8-bit palette indices and the drawing the program does on them
// (the rest of the toolkit is in gfx/toolkit.h).
#pragma once

#include <cstdint>

#include "platform/screen_size.h"

// 64000 bytes, 320 columns by 200 rows, row-major with a stride of 320.
using FrameBuffer = std::uint8_t*;

constexpr int FRAME_WIDTH = SCREEN_WIDTH;
constexpr int FRAME_HEIGHT = SCREEN_HEIGHT;
constexpr int FRAME_BYTES = SCREEN_BYTES;

extern FrameBuffer screen;          // the display memory of mode 13h
extern FrameBuffer work_buffer;     // where each frame is composed
extern FrameBuffer picture_buffer;  // the picture being cut from

extern std::uint8_t palette[768];   // 6-bit red, green, blue per colour

void copy_frame(FrameBuffer destination, const std::uint8_t* source);
void put_sprite(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                FrameBuffer destination, const std::uint8_t* source);
void put_sprite_window(std::int16_t stride, std::int16_t first_column, std::int16_t first_row,
                       std::int16_t last_column, std::int16_t last_row, FrameBuffer destination,
                       std::int16_t x, std::int16_t y, const std::uint8_t* source);
void draw_box_outline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      std::uint8_t colour);
void fill_frame(FrameBuffer destination, std::uint8_t colour);
void fade_palette(std::uint16_t percent);
