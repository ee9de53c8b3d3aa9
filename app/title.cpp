#include "app/title.h"

#include "app/pcx_loader.h"
#include "app/sprite_slots.h"
#include "app/wait_counter.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/services.h"

std::int16_t title_frame = 2;

namespace {
constexpr std::int16_t LEFT_X = 110;
constexpr std::int16_t LEFT_Y = 140;
constexpr std::int16_t RIGHT_X = 160;
constexpr std::int16_t RIGHT_Y = 140;

constexpr std::int16_t DOG_MOSTLY = 0;
constexpr std::int16_t DOG_BRIEFLY = 1;
constexpr std::int16_t FIRST_RIGHT_SLOT = 2;
constexpr std::int16_t PAST_RIGHT_SLOTS = 6;
constexpr int ZZZ_SLOT = 6;

// The title's speed is the machine's: these counts fix only the frames' proportions.
constexpr std::int32_t BRIEF_COUNTS = 15000;
constexpr std::int32_t LONG_COUNTS = 102000;
constexpr std::int32_t CLOSING_COUNTS = 720000;

bool enter_space_or_esc_pressed() {
    return pressed[KEY_ENTER] == 1 || pressed[KEY_SPACE] == 1 || pressed[KEY_ESC] == 1;
}

void clear_enter_space_and_esc() {
    pressed[KEY_ENTER] = 0;
    pressed[KEY_SPACE] = 0;
    pressed[KEY_ESC] = 0;
}

void show_title_frame(std::int16_t dog_slot, std::int32_t counts) {
    copy_frame(work_buffer, picture_buffer);
    draw_title_pair(dog_slot, title_frame);
    copy_frame(screen, work_buffer);
    busy_wait(counts);
}

void draw_slot(std::int16_t x, std::int16_t y, int slot, FrameBuffer destination) {
    const Sprite& sprite = sprites[slot];
    put_sprite(x, y, sprite.width, sprite.height, destination, sprite.pixels);
}
}  // namespace

void draw_title_pair(std::int16_t left_slot, std::int16_t right_slot) {
    draw_slot(LEFT_X, LEFT_Y, left_slot, work_buffer);
    draw_slot(RIGHT_X, RIGHT_Y, right_slot, work_buffer);
}

void stamp_zzz_sprite() { draw_slot(LEFT_X, LEFT_Y, ZZZ_SLOT, picture_buffer); }

void busy_wait(std::int32_t n) {
    wait_counter = 0;
    while (wait_counter < n) {
        // on purpose: an F1 pressed while the help was up opens it again at the next count
        if (pressed[KEY_F1] != 0) {
            pressed[KEY_F1] = 0;
            show_help();
        }
        ++wait_counter;
        count_point();  // one count of machine time: the wait never spins on its own
    }
}

void show_help() {
    // straight onto the screen: the frames behind it stay as they are
    fill_frame(screen, 0);
    set_text_cursor(1, 4);
    print_text("    ==== KELMOSA HELP ====\n\n\n\n");
    print_text("  (^_^)  Move        : Cusser key\n\n");
    print_text("  (^<^)  Draw box    : Spacebar,Enter\n\n");
    print_text("  (^.^)  Draw cancle : ESC key\n\n");
    print_text("  (^_~)  Save sprite : S key\n\n");
    print_text("  (~_~)  Load PCX    : L key\n\n");
    print_text("  (*_+)  EXIT DOS    : Alt+X \n\n\n");
    print_text("  # Causion: Only blue box to Save");
    // on purpose: a press made before F1 is still latched and closes the help at once
    while (!enter_space_or_esc_pressed()) poll_point();
    // on purpose: the key that closed the help is consumed, so it does not also end the title
    clear_enter_space_and_esc();
}

void title_sequence() {
    load_pcx("kelmosa.vek", picture_buffer);
    for (int slot = 0; slot < SPRITE_SLOTS; ++slot) load_sprite(sprite_file_names[slot], slot);
    // on purpose: a press is looked at only between cycles, so the cycle it came in plays out
    while (!enter_space_or_esc_pressed()) {
        if (title_frame >= PAST_RIGHT_SLOTS) title_frame = FIRST_RIGHT_SLOT;
        for (int twice = 0; twice < 2; ++twice) {
            show_title_frame(DOG_BRIEFLY, BRIEF_COUNTS);
            show_title_frame(DOG_MOSTLY, LONG_COUNTS);
        }
        // the same frame again: the dog's long image simply stays up longer
        show_title_frame(DOG_MOSTLY, CLOSING_COUNTS);
        ++title_frame;
    }
    clear_enter_space_and_esc();
    stamp_zzz_sprite();
    wait_counter = 0;
    title_frame = 0;
}
