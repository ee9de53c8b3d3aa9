// The two BIOS video modes the program switches between. The hosts see them too,
// in the mode the machine reports, so they live apart from the program's services.
#pragma once

constexpr int MODE_13H = 0x13;  // 320x200, 256 colours
constexpr int MODE_03H = 0x03;  // 80x25 text
