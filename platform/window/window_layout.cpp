/*
 * Works out, in integer arithmetic and with no state kept between calls, how the 320x200 frame
 * maps onto a window. A desktop size gives a first scale, an output size gives the centred
 * rectangle to fill, and the length of one side gives a tap for each window pixel along it.
 */
#include "platform/window/window_layout.h"

#include "platform/screen_size.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int WIDTH = SCREEN_WIDTH;
constexpr int HEIGHT = SCREEN_HEIGHT;
constexpr int MONITOR_HEIGHT = 240;  // 4:3 at 320 wide
// Room left for the desktop's panels and the window's frame.
constexpr int COMFORT_PERCENT = 90;
}  // namespace

int frame_shown_height(int width, bool square_pixels) {
    const int height = square_pixels ? HEIGHT : MONITOR_HEIGHT;
    return static_cast<int>(static_cast<std::int64_t>(width) * height / WIDTH);
}

// With 4:3 pixels, a 1920x1080 desktop leaves 1728x972, so the scale is min(5, 4) = 4.
int default_window_scale(int desktop_width, int desktop_height, bool square_pixels) {
    const int shown = square_pixels ? HEIGHT : MONITOR_HEIGHT;
    const std::int64_t room_w = static_cast<std::int64_t>(desktop_width) * COMFORT_PERCENT / 100;
    const std::int64_t room_h = static_cast<std::int64_t>(desktop_height) * COMFORT_PERCENT / 100;
    const std::int64_t scale = std::min(room_w / WIDTH, room_h / shown);
    // The lower bound also covers a desktop size of zero, so the result can be multiplied or
    // divided by.
    return static_cast<int>(std::clamp<std::int64_t>(scale, 1, 16));
}

FrameRect letterbox(int output_width, int output_height, bool square_pixels) {
    if (output_width <= 0 || output_height <= 0) return {};
    const std::int64_t shown = square_pixels ? HEIGHT : MONITOR_HEIGHT;
    FrameRect rect;
    // Width-bound unless the height is what runs out first.
    if (static_cast<std::int64_t>(output_width) * shown <= static_cast<std::int64_t>(output_height) * WIDTH) {
        rect.width = output_width;
        // Rounds down, so the rectangle never outgrows the output; a side can reach 0 in a very
        // thin one.
        rect.height = static_cast<int>(output_width * shown / WIDTH);
    } else {
        rect.height = output_height;
        rect.width = static_cast<int>(output_height * WIDTH / shown);
    }
    rect.x = (output_width - rect.width) / 2;
    rect.y = (output_height - rect.height) / 2;
    return rect;
}

FrameRect place_frame(int output_width, int output_height, bool square_pixels, Scaling scaling) {
    if (scaling != Scaling::integer) return letterbox(output_width, output_height, square_pixels);
    // Down: the whole multiple nearest 1.2 times the one across for 4:3.
    const auto down = [&](int across) {
        return square_pixels ? across : (across * MONITOR_HEIGHT + HEIGHT / 2) / HEIGHT;
    };
    // Tries widths from the largest down, since the rounded height may not fit: at 1920x1080 in
    // 4:3, 6 across needs 7 down (1400) and 5 needs 6 (1200), so 4 by 5 is taken, 1280x1000.
    int across = output_width / WIDTH;
    while (across > 1 && down(across) * HEIGHT > output_height) --across;
    // Below one whole multiple the frame must shrink, which only the letterbox can do.
    if (across < 1 || down(across) * HEIGHT > output_height) {
        return letterbox(output_width, output_height, square_pixels);
    }
    FrameRect rect;
    rect.width = across * WIDTH;
    rect.height = down(across) * HEIGHT;
    rect.x = (output_width - rect.width) / 2;
    rect.y = (output_height - rect.height) / 2;
    return rect;
}

std::vector<Tap> axis_taps(int source, int shown, Scaling scaling) {
    std::vector<Tap> taps(shown > 0 ? shown : 0);
    if (source <= 0) return taps;
    // At least 1, so that a shrunk frame doesn't lead to a division by zero below.
    const std::int64_t whole = std::max(1, shown / source);  // the sharp prescale
    const std::int64_t wide = source * whole;                // frame pixels repeated
    for (int i = 0; i < shown; ++i) {
        Tap& tap = taps[i];
        if (scaling != Scaling::sharp) {
            // The frame pixel under the window pixel's centre.
            tap.first = static_cast<std::uint16_t>((2 * std::int64_t{i} + 1) * source / (2 * shown));
            continue;
        }
        // Linear sampling of the repeated row at the window pixel's centre, in 1/256ths:
        // u = (i + 1/2) * wide / shown - 1/2.
        const std::int64_t u256 = std::max<std::int64_t>(0, ((2 * i + 1) * wide * 256 - 256 * shown) / (2 * shown));
        const std::int64_t at = u256 / 256;
        const std::int64_t left = at / whole;
        // Neighbouring repeats of one frame pixel need no blend. For 320 shown as 800, each pixel
        // is doubled: window pixel 1 falls between the two copies of pixel 0 and gets weight 0,
        // while pixel 2 has u256 = 384 and blends 0 and 1 by 128. Capping at the last repeat means
        // a nonzero weight always has a `first + 1` inside the frame.
        const std::int64_t right = std::min(at + 1, wide - 1) / whole;
        tap.first = static_cast<std::uint16_t>(left);
        tap.weight = right != left ? static_cast<std::uint8_t>(u256 % 256) : 0;
    }
    return taps;
}
