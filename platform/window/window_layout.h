// Where the 320x200 frame goes: its shape on a monitor, the window's first size,
// and the letterboxed rectangle inside whatever the window has become.
#pragma once

struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The frame's shape: 320x240 as a VGA monitor showed it (4:3), or 320x200.
int frame_shown_height(int width, bool square_pixels);

// The largest whole scale whose window fits comfortably in the usable desktop; 1 when
// even that does not fit.
int default_window_scale(int desktop_width, int desktop_height, bool square_pixels);

// The largest rectangle of the frame's shape that fits in an output of the given
// size, centred; the rest is letterbox.
FrameRect letterbox(int output_width, int output_height, bool square_pixels);
