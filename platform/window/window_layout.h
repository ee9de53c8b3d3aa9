// Where the 320x200 frame goes: its shape on a monitor, the window's first size, the
// rectangle it fills inside whatever the window has become, and which frame pixels
// each window pixel shows.
#pragma once

#include <cstdint>
#include <vector>

struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How the frame is scaled to the window:
// - sharp: each frame pixel repeated the largest whole number of times that fits, then
//   stretched the rest of the way, blending only where two pixels meet;
// - nearest: each window pixel takes the nearest frame pixel, so rows and columns of a
//   scale like 3.6 come out 3 or 4 pixels tall;
// - integer: whole multiples only, letterboxed.
enum class Scaling { sharp, nearest, integer };

// The frame's shape: 320x240 as a VGA monitor showed it (4:3), or 320x200.
int frame_shown_height(int width, bool square_pixels);

// The largest whole scale whose window fits comfortably in the usable desktop; 1 when
// even that does not fit.
int default_window_scale(int desktop_width, int desktop_height, bool square_pixels);

// The largest rectangle of the frame's shape that fits in an output of the given
// size, centred; the rest is letterbox.
FrameRect letterbox(int output_width, int output_height, bool square_pixels);

// The frame's rectangle in an output: the letterbox for sharp and nearest; for integer,
// the largest whole multiples across and down that fit, nearest the frame's shape.
FrameRect place_frame(int output_width, int output_height, bool square_pixels, Scaling scaling);

// One window pixel along an axis: frame pixel `first`, blended towards `first + 1` by
// `weight` / 256.
struct Tap {
    std::uint16_t first = 0;
    std::uint8_t weight = 0;
};

// The taps of `shown` window pixels showing `source` frame pixels (320 or 200).
std::vector<Tap> axis_taps(int source, int shown, Scaling scaling);
