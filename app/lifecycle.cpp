/*
 * Runs the program from start to exit: graphics mode, frame buffers and keyboard first, then title
 * and editor, then the teardown.
 */
#include "app/lifecycle.h"

#include "app/point_mode.h"
#include "app/sprite_slots.h"
#include "app/title.h"

#include "gfx/frame.h"
#include "input/keyboard.h"
#include "platform/services.h"

void allocate_buffers() {
    // a block that cannot be had is used untested, as everywhere in the program
    work_buffer = obtain_block(FRAME_BYTES);
    fill_frame(work_buffer, 0);
    picture_buffer = obtain_block(FRAME_BYTES);
    // load_pcx leaves its destination untouched when the file cannot be opened, so this clear
    // gives a blank picture then.
    fill_frame(picture_buffer, 0);
}

void free_buffers() {
    release_block(work_buffer);
    release_block(picture_buffer);
}

void print_farewell() {
    print_text("\n=============================== KELMOSA ==============================");
    print_text("\n\n                              Thanks for using!!");
    print_text("\n\n                              In 9, August, 1994");
    print_text("\n\n=============================== KELMOSA ==============================\n");
}

void kelmosa::main() {
    set_video_mode(MODE_13H);
    allocate_buffers();
    install_keyboard();
    title_sequence();
    // Returns only once Alt and X are held together.
    point_mode();
    free_buffers();
    // Back to text mode before the farewell prints.
    set_video_mode(MODE_03H);
    remove_keyboard();
    release_sprites(sprites);
    print_farewell();
}
