// GIF files through giflib: one picture, or an animation of frames that share one
// palette, always all 256 entries as given.
#pragma once

#include <cstdint>
#include <vector>

// One frame of an animation, the canvas's size, the top row first.
struct GifFrame {
    const std::uint8_t* pixels = nullptr;
    int delay = 10;  // in hundredths of a second
};

// `transparent` is the index a viewer shows as transparent, or -1.
std::vector<std::uint8_t> gif_file(int width, int height, const std::uint8_t* pixels, const std::uint8_t* palette,
                                   int transparent = -1);

// Frames of `width` x `height`, looping for ever. Each frame replaces the one before
// whole: with a transparent index, the canvas is cleared between frames.
std::vector<std::uint8_t> animated_gif(int width, int height, const std::vector<GifFrame>& frames,
                                       const std::uint8_t* palette, int transparent = -1);
