// The box-to-sprite cut shared by the editor's save and the command-line cutter, so
// the two always agree on what a box holds.
#pragma once

#include <cstdint>

// The bytes of a box's pixels: none when its width or height is below 1.
std::uint32_t cutout_bytes(std::int16_t box_w, std::int16_t box_h);

// Copies the box whose top-left pixel is (left, top) out of a picture of picture_w x
// picture_h bytes, row by row, into `out` (cutout_bytes of them). Pixels of the box
// that lie off the picture are 0, transparent.
void cut_box(const std::uint8_t* picture, int picture_w, int picture_h, int left, int top, std::int16_t box_w,
             std::int16_t box_h, std::uint8_t* out);
