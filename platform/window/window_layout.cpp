#include "platform/window/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
constexpr int MONITOR_HEIGHT = 240;  // 4:3 at 320 wide
// Room left for the desktop's panels and the window's frame.
constexpr int COMFORT_PERCENT = 90;
}  // namespace

int frame_shown_height(int width, bool square_pixels) {
    const int height = square_pixels ? HEIGHT : MONITOR_HEIGHT;
    return static_cast<int>(static_cast<std::int64_t>(width) * height / WIDTH);
}

int default_window_scale(int desktop_width, int desktop_height, bool square_pixels) {
    const int shown = square_pixels ? HEIGHT : MONITOR_HEIGHT;
    const std::int64_t room_w = static_cast<std::int64_t>(desktop_width) * COMFORT_PERCENT / 100;
    const std::int64_t room_h = static_cast<std::int64_t>(desktop_height) * COMFORT_PERCENT / 100;
    const std::int64_t scale = std::min(room_w / WIDTH, room_h / shown);
    return static_cast<int>(std::clamp<std::int64_t>(scale, 1, 16));
}

FrameRect letterbox(int output_width, int output_height, bool square_pixels) {
    if (output_width <= 0 || output_height <= 0) return {};
    const std::int64_t shown = square_pixels ? HEIGHT : MONITOR_HEIGHT;
    FrameRect rect;
    // Width-bound unless the height is what runs out first.
    if (static_cast<std::int64_t>(output_width) * shown <= static_cast<std::int64_t>(output_height) * WIDTH) {
        rect.width = output_width;
        rect.height = static_cast<int>(output_width * shown / WIDTH);
    } else {
        rect.height = output_height;
        rect.width = static_cast<int>(output_height * WIDTH / shown);
    }
    rect.x = (output_width - rect.width) / 2;
    rect.y = (output_height - rect.height) / 2;
    return rect;
}
