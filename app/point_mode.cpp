#include "app/point_mode.h"

#include "app/box_mode.h"
#include "app/cursor.h"
#include "app/pcx_loader.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/services.h"

std::string load_name;

void prompt_load_picture() {
    set_text_cursor(10, 12);
    print_text("File to read : ");
    remove_keyboard();
    // on purpose: the first word names the file; the rest of the line feeds the next prompt
    read_word(load_name);
    // a name that cannot be opened leaves the picture and its colours as they were
    load_pcx(load_name.c_str(), picture_buffer);
    copy_frame(work_buffer, picture_buffer);
    copy_frame(screen, work_buffer);
    install_keyboard();
}

void point_mode() {
    for (;;) {
        if (held[KEY_ALT] != 0 && held[KEY_X] != 0) return;
        move_cursor();
        if (pressed[KEY_ENTER] != 0 || pressed[KEY_SPACE] != 0) {
            pressed[KEY_ENTER] = 0;
            pressed[KEY_SPACE] = 0;
            box_mode();
        }
        // on purpose: an L latched in box mode opens the prompt as soon as box mode returns
        if (pressed[KEY_L] != 0) {
            pressed[KEY_L] = 0;
            prompt_load_picture();
        }
        copy_frame(work_buffer, picture_buffer);
        put_sprite(static_cast<std::int16_t>(cursor_x - 4), static_cast<std::int16_t>(cursor_y - 4),
                   CROSSHAIR_SIZE, CROSSHAIR_SIZE, work_buffer, crosshair);
        show_position();
        copy_frame(screen, work_buffer);
        // the second print is the one that stays up until the next frame
        show_position();
    }
}
