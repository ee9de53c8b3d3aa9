// The cursor, its motion, the crosshair drawn on it and the status lines.
#pragma once

#include <cstdint>

// 1-based; the pixel under the cursor is (cursor_x - 1, cursor_y - 1).
extern std::int16_t cursor_x;
extern std::int16_t cursor_y;
// The distance the next move covers, 1 to 8.
extern std::int16_t cursor_step;

constexpr std::int16_t CROSSHAIR_SIZE = 7;
// 7x7 palette indices, colour 0 transparent: a centre dot and four arms.
extern const std::uint8_t crosshair[CROSSHAIR_SIZE * CROSSHAIR_SIZE];

// One pass's motion from the held arrow keys.
void move_cursor();
// The text row of the status line, 2 or 24; its column is always 2.
int status_row();
// Point mode's line: the cursor.
void show_position();
// The line of a box being stretched; also sets box_w and box_h.
void show_stretch_status();
// The line of a confirmed box.
void show_box_status();
