#include "app/save_mode.h"

#include <cstring>

#include "app/box_mode.h"
#include "app/cursor.h"
#include "app/wait_counter.h"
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

std::int16_t at(std::int16_t a, int b) { return static_cast<std::int16_t>(a + b); }

void beep(int hertz) {
    tone_on(hertz);
    delay_ms(TONE_MS);
    tone_off();
}

// Up to 64000 bytes for a box on the picture, more for one past its edges. A box
// stretched left of or above its anchor has no pixels at all.
std::uint32_t cutout_bytes() {
    if (selection.box_w < 1 || selection.box_h < 1) return 0;
    return static_cast<std::uint32_t>(selection.box_w) * static_cast<std::uint32_t>(selection.box_h);
}

// Pixels of the box that lie off the picture are saved as colour 0, transparent,
// rather than read from the neighbouring row or from beyond the buffer.
void crop_box(std::uint32_t bytes) {
    if (bytes == 0) return;
    std::memset(cutout, 0, bytes);
    std::uint8_t* to = cutout;
    for (int r = cursor_y - 1; r <= cursor_y + selection.box_h - 2; ++r) {
        for (int c = cursor_x - 1; c <= cursor_x + selection.box_w - 2; ++c) {
            const bool on_picture = r >= 0 && r < FRAME_HEIGHT && c >= 0 && c < FRAME_WIDTH;
            if (on_picture) *to = picture_buffer[r * FRAME_WIDTH + c];
            ++to;
        }
    }
}

void put_word(std::uint8_t* to, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    to[0] = static_cast<std::uint8_t>(bits & 0xFF);
    to[1] = static_cast<std::uint8_t>(bits >> 8);
}

// True only when the file was created and every byte of it reached the disk; a
// failed save leaves any earlier file of that name as it was.
bool write_sprite_file(std::uint32_t bytes) {
    FileHandle* file = create_file(save_name.c_str());
    if (file == nullptr) return false;
    std::uint8_t width[2];
    std::uint8_t height[2];
    put_word(width, selection.box_w);
    put_word(height, selection.box_h);
    bool whole = write_file(file, width, 2) == 2;
    whole = write_file(file, height, 2) == 2 && whole;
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
    const std::uint32_t bytes = cutout_bytes();
    cutout = obtain_block(bytes);
    // a block that cannot be had makes the save fail: nothing is written
    const bool have_block = cutout != nullptr || bytes == 0;
    if (have_block) crop_box(bytes);
    fill_frame(work_buffer, 0);
    if (have_block && bytes > 0) {
        put_sprite(at(cursor_x, -1), at(cursor_y, -1), selection.box_w, selection.box_h, work_buffer, cutout);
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
        draw_box_outline(at(cursor_x, -1), at(cursor_y, -1), at(cursor_x, selection.box_w - 2),
                         at(cursor_y, selection.box_h - 2), BOX_COLOUR);
        copy_frame(screen, work_buffer);
        show_box_status();
    }
}
