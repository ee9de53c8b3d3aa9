#include "app/box_mode.h"

#include "app/add16.h"
#include "app/cursor.h"
#include "app/save_mode.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"

Selection selection = {};

namespace {
constexpr std::uint8_t STRETCH_COLOUR = 15;
constexpr std::uint8_t CONFIRMED_COLOUR = 1;
constexpr std::int16_t COUNT_WRAP = 10;
}  // namespace

void box_mode() {
    selection.anchor_x = cursor_x;
    selection.anchor_y = cursor_y;
    for (;;) {
        copy_frame(work_buffer, picture_buffer);
        move_cursor();
        if (held[KEY_ESC] != 0) {
            // on purpose: only Enter and Space are cleared; another latch (L) acts in point mode
            pressed[KEY_ENTER] = 0;
            pressed[KEY_SPACE] = 0;
            cursor_x = selection.anchor_x;
            cursor_y = selection.anchor_y;
            selection.confirm_count = 0;
            selection.confirmed = 0;
            return;
        }
        // on purpose: the confirming press stays latched, so the box cannot be stretched again
        selection.confirmed = (pressed[KEY_ENTER] != 0 || pressed[KEY_SPACE] != 0) ? 1 : 0;
        if (selection.confirmed == 1) {
            selection.confirm_count = add16(selection.confirm_count, 1);
            // the first moving pass undoes its motion: the box starts where it was stretched
            if (selection.confirm_count == 1) {
                cursor_x = selection.anchor_x;
                cursor_y = selection.anchor_y;
            }
            if (selection.confirm_count > COUNT_WRAP) selection.confirm_count = 2;
            if (held[KEY_S] != 0) {
                save_mode();
                return;
            }
            draw_box_outline(add16(cursor_x, -1), add16(cursor_y, -1), add16(cursor_x, selection.box_w - 2),
                             add16(cursor_y, selection.box_h - 2), CONFIRMED_COLOUR);
            show_box_status();
        } else {
            draw_box_outline(add16(selection.anchor_x, -1), add16(selection.anchor_y, -1), add16(cursor_x, -1),
                             add16(cursor_y, -1), STRETCH_COLOUR);
            show_stretch_status();
        }
        // on purpose: copied after the status line is printed, as it always was, so the
        // display shows each status line over the last pass's frame, a pass ahead of the outline
        copy_frame(screen, work_buffer);
    }
}
