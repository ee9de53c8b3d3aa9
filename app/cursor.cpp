#include "app/cursor.h"

#include "app/add16.h"
#include "app/box_mode.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/services.h"

std::int16_t cursor_x = 161;
std::int16_t cursor_y = 134;
std::int16_t cursor_step = 1;

// clang-format off
const std::uint8_t crosshair[CROSSHAIR_SIZE * CROSSHAIR_SIZE] = {
    0, 0, 0, 1,  0, 0, 0,
    0, 0, 0, 1,  0, 0, 0,
    0, 0, 0, 0,  0, 0, 0,
    1, 1, 0, 15, 0, 1, 1,
    0, 0, 0, 0,  0, 0, 0,
    0, 0, 0, 1,  0, 0, 0,
    0, 0, 0, 1,  0, 0, 0,
};
// clang-format on

namespace {
constexpr std::int16_t STATUS_COLUMN = 2;
constexpr int TOP_ROW = 2;
constexpr int BOTTOM_ROW = 24;
constexpr std::int16_t MAX_STEP = 8;

}  // namespace

void move_cursor() {
    // on purpose: the bound is tested before the step, so the cursor can pass an edge by up to 7
    if (held[KEY_LEFT] != 0 && cursor_x > 1) cursor_x = add16(cursor_x, -cursor_step);
    if (held[KEY_RIGHT] != 0 && cursor_x < FRAME_WIDTH) cursor_x = add16(cursor_x, cursor_step);
    if (held[KEY_UP] != 0 && cursor_y > 1) cursor_y = add16(cursor_y, -cursor_step);
    if (held[KEY_DOWN] != 0 && cursor_y < FRAME_HEIGHT) cursor_y = add16(cursor_y, cursor_step);
    // the step follows the keys alone, moved or not: an arrow held against an edge
    // still speeds the next one up
    if (held[KEY_LEFT] != 0 || held[KEY_RIGHT] != 0 || held[KEY_UP] != 0 || held[KEY_DOWN] != 0) {
        if (cursor_step < MAX_STEP) cursor_step = add16(cursor_step, 1);
    } else {
        cursor_step = 1;
    }
}

// Out of the cursor's way: at the top when it is in the bottom-left part.
int status_row() {
    if (cursor_x < 200 && cursor_y > 170) return TOP_ROW;
    return BOTTOM_ROW;
}

void show_position() {
    set_text_cursor(STATUS_COLUMN, status_row());
    print_text("X:%d Y:%d", cursor_x, cursor_y);
}

void show_stretch_status() {
    // on purpose: left of or above the anchor the size is 0 or less, and is shown so
    selection.box_w = add16(cursor_x, 1 - selection.anchor_x);
    selection.box_h = add16(cursor_y, 1 - selection.anchor_y);
    set_text_cursor(STATUS_COLUMN, status_row());
    print_text("X1:%d Y1:%d X2:%d Y2:%d (%d,%d)", selection.anchor_x, selection.anchor_y, cursor_x, cursor_y,
               selection.box_w, selection.box_h);
}

void show_box_status() {
    set_text_cursor(STATUS_COLUMN, status_row());
    print_text("X1:%d Y1:%d X2:%d Y2:%d (%d,%d)", cursor_x, cursor_y, add16(cursor_x, selection.box_w - 1),
               add16(cursor_y, selection.box_h - 1), selection.box_w, selection.box_h);
}
