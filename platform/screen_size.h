// The screen of mode 13h, the only one the program draws on: 320 x 200 pixels of
// one byte each, row by row. Every layer takes its size from here.
#pragma once

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;
