// The frame, already in the window's colours, scaled to the window through the
// taps of each axis: a window row either repeats one frame row or blends two.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/window_layout.h"

// The two taps' blend of 32-bit pixels with 8 bits a channel, whatever their order:
// `weight` / 256 of `b`.
std::uint32_t blend_pixels(std::uint32_t a, std::uint32_t b, unsigned weight);

class FrameScaler {
public:
    // `across` and `down` come from axis_taps for 320 and 200 frame pixels.
    void set_taps(std::vector<Tap> across, std::vector<Tap> down);
    int width() const { return static_cast<int>(across_.size()); }
    int height() const { return static_cast<int>(down_.size()); }

    // The window rows from `begin` up to `end` that show frame rows `first_row` to
    // `last_row`, or all of them when those are 0 and 199.
    void rows_showing(int first_row, int last_row, int& begin, int& end) const;

    // Window rows `begin` up to `end` of the 320x200 `frame` (pitch 320 pixels), written
    // from `out`, which is window row `begin`, `pitch` bytes apart.
    void scale(const std::uint32_t* frame, int begin, int end, void* out, int pitch);

private:
    const std::uint32_t* scaled_row(const std::uint32_t* frame, int row);

    std::vector<Tap> across_;
    std::vector<Tap> down_;
    std::vector<std::uint32_t> rows_;  // frame rows already scaled across, this call
    std::vector<int> row_done_;        // the call that scaled each, by number
    int call_ = 0;
};
