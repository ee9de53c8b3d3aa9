/*
 * Keeps one copy of the program's globals from before the tests run and writes it back on request,
 * so that tests sharing a process do not see each other's changes. current() gathers the values,
 * at_start holds them and reset_program_state() assigns them back. The key tables and the two
 * names are not in the copy; the reset empties them directly.
 */
#include "support/program_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "app/box_mode.h"
#include "app/cursor.h"
#include "app/point_mode.h"
#include "app/save_mode.h"
#include "app/title.h"
#include "app/wait_counter.h"
#include "app/pcx_loader.h"
#include "app/sprite_slots.h"
#include "gfx/frame.h"
#include "input/keyboard.h"

namespace {
struct ProgramState {
    std::int16_t cursor_x, cursor_y, cursor_step;
    Selection selection;
    std::int16_t title_frame;
    std::int32_t wait_counter;
    FrameBuffer screen, work_buffer, picture_buffer;
    // Only the address is kept; what it points to is neither copied nor owned.
    std::uint8_t* cutout;
    InterruptHandler old_keyboard_vector;
    std::array<Sprite, SPRITE_SLOTS> sprites;
    std::array<std::uint8_t, 768> palette;
    std::array<std::uint8_t, 128> pcx_header;
};

ProgramState current() {
    // Values meet fields by position, so this list must keep the order of ProgramState. The three
    // arrays start empty and are copied in below.
    ProgramState s{cursor_x,     cursor_y,     cursor_step,    selection, title_frame, wait_counter, screen,
                   work_buffer, picture_buffer, cutout, old_keyboard_vector, {}, {}, {}};
    std::copy(sprites, sprites + SPRITE_SLOTS, s.sprites.begin());
    std::copy(palette, palette + 768, s.palette.begin());
    std::copy(pcx_header, pcx_header + 128, s.pcx_header.begin());
    return s;
}

// Taken while the tests' static objects are made: the program's globals are
// constant-initialised, so they still hold the values the program defines them with,
// and no starting value is typed twice.
const ProgramState at_start = current();
}  // namespace

// A global added to the program needs a field, a place in current() and a line here, or its value
// carries over from one test to the next.
void reset_program_state() {
    cursor_x = at_start.cursor_x;
    cursor_y = at_start.cursor_y;
    cursor_step = at_start.cursor_step;
    selection = at_start.selection;
    title_frame = at_start.title_frame;
    wait_counter = at_start.wait_counter;
    screen = at_start.screen;
    work_buffer = at_start.work_buffer;
    picture_buffer = at_start.picture_buffer;
    cutout = at_start.cutout;
    old_keyboard_vector = at_start.old_keyboard_vector;
    std::copy(at_start.sprites.begin(), at_start.sprites.end(), sprites);
    std::copy(at_start.palette.begin(), at_start.palette.end(), palette);
    std::copy(at_start.pcx_header.begin(), at_start.pcx_header.end(), pcx_header);
    // The key tables and the typed names start empty.
    for (int code = 0; code < 128; ++code) {
        key_tables.held[code] = 0;
        key_tables.pressed[code] = 0;
    }
    load_name.clear();
    save_name.clear();
}
