// The animated title and its help screen.
#pragma once

#include <cstdint>

// The slot of the right-hand sprite in the current cycle: 2 to 5 while the title
// runs, 0 once it has ended.
extern std::int16_t title_frame;

void title_sequence();
// The first slot at the left position, then the second at the right, into work_buffer.
void draw_title_pair(std::int16_t left_slot, std::int16_t right_slot);
// Slot 6 at the left position into picture_buffer, so the editor's picture keeps it.
void stamp_zzz_sprite();
// A counted wait of n counts that opens the help whenever F1 has been pressed.
void busy_wait(std::int32_t n);
// The help screen, up until Enter, Space or Esc.
void show_help();
