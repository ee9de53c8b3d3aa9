// The BIOS text grids and a look at the 80x25 text screen, for tests and hosts.
#pragma once

constexpr int TEXT_COLUMNS_13H = 40;
constexpr int TEXT_COLUMNS_03H = 80;
constexpr int TEXT_ROWS = 25;

// Row `row` (1-based) of the 80x25 text screen, 80 characters and a terminating zero.
void text_screen_row(int row, char* out);
// The text cursor, 1-based, column first.
void text_cursor_position(int* column, int* row);
