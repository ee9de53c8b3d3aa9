#include "app/save_mode.h"

#include <cstring>

#include "app/add16.h"
#include "app/box_mode.h"
#include "app/cursor.h"
#include "app/wait_counter.h"
#include "formats/cutout.h"
#include "formats/sprite.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/services.h"

std::string save_name;
std::uint8_t* cutout = nullptr;

namespace {
constexpr std::uint8_t BOX_COLOUR = 1;
constexpr int SUCCESS_HZ = 2000;
constexpr int FAILURE_HZ = 1000;
constexpr int TONE_MS = 50;
constexpr std::int32_t SUCCESS_COUNTS = 115000;


void beep(int hertz) {
    tone_on(hertz);
    delay_ms(TONE_MS);
    tone_off();
}

// True only when the file was created and every byte of it reached the disk; a
// failed save leaves any earlier file of that name as it was.
bool write_sprite_file(std::uint32_t bytes) {
    FileHandle* file = create_file(save_name.c_str());
    if (file == nullptr) return false;
    std::uint8_t size[SPRITE_SIZE_BYTES];
    put_sprite_size(selection.box_w, selection.box_h, size);
    bool whole = write_file(file, size, sizeof size) == sizeof size;
    if (bytes > 0) whole = write_file(file, cutout, bytes) == bytes && whole;
    return close_file(file) && whole;
}
}  // namespace

void save_cutout() {
    set_text_cursor(7, 12);
    print_text("File to save : ");
    remove_keyboard();
    // on purpose: the first word names the file; the rest of the line feeds the next prompt
    read_word(save_name);
    // up to 64000 bytes for a box on the picture, more for one past its edges
    const std::uint32_t bytes = cutout_bytes(selection.box_w, selection.box_h);
    cutout = obtain_block(bytes);
    // a block that cannot be had makes the save fail: nothing is written
    const bool have_block = cutout != nullptr || bytes == 0;
    // box pixels off the picture are 0 rather than the neighbouring row's
    if (have_block) {
        cut_box(picture_buffer, FRAME_WIDTH, FRAME_HEIGHT, cursor_x - 1, cursor_y - 1, selection.box_w,
                selection.box_h, cutout);
    }
    fill_frame(work_buffer, 0);
    if (have_block && bytes > 0) {
        put_sprite(add16(cursor_x, -1), add16(cursor_y, -1), selection.box_w, selection.box_h, work_buffer, cutout);
    }
    copy_frame(screen, work_buffer);
    if (have_block && write_sprite_file(bytes)) {
        beep(SUCCESS_HZ);
        set_text_cursor(6, 24);
        print_text("Save successful~! UHAHAHA...");
        // the preview and the message stay up for the length of the count
        wait_counter = 0;
        while (wait_counter < SUCCESS_COUNTS) {
            ++wait_counter;
            count_point();
        }
    } else {
        beep(FAILURE_HZ);
    }
    copy_frame(work_buffer, picture_buffer);
    copy_frame(screen, work_buffer);
    if (cutout != nullptr) release_block(cutout);
    cutout = nullptr;
    install_keyboard();
}

void save_mode() {
    save_cutout();
    for (;;) {
        copy_frame(work_buffer, picture_buffer);
        move_cursor();
        if (pressed[KEY_S] != 0) {
            pressed[KEY_S] = 0;
            save_cutout();
        }
        if (held[KEY_ESC] != 0) {
            // on purpose: the cursor stays on the box's corner; box mode's Esc goes back to the anchor
            selection.confirm_count = 0;
            return;
        }
        draw_box_outline(add16(cursor_x, -1), add16(cursor_y, -1), add16(cursor_x, selection.box_w - 2),
                         add16(cursor_y, selection.box_h - 2), BOX_COLOUR);
        copy_frame(screen, work_buffer);
        show_box_status();
    }
}
