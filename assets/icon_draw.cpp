#include "assets/icon_draw.h"

#include <algorithm>
#include <string>

namespace art {
namespace {
struct Drawn {
    int left, top, width, height;
};

// The box around the pixels that are not colour 0: the art's own margins would
// push the dog off the icon's centre.
Drawn drawn_part(const Image& image) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixels[static_cast<std::size_t>(y) * image.width + x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) fail("icon", "the image is empty");
    return {left, top, right - left + 1, bottom - top + 1};
}

// What the screen shows for a colour: the reader keeps its top 6 bits, the DAC
// turns those back into 8.
std::uint8_t as_shown(std::uint8_t value) {
    const int six = value >> 2;
    return static_cast<std::uint8_t>((six << 2) | (six >> 4));
}
}  // namespace

int icon_side(const Image& image) {
    const Drawn d = drawn_part(image);
    return std::max(d.width, d.height);
}

std::vector<std::uint8_t> draw_icon(const Image& image, const Palette& palette, int size) {
    const Drawn d = drawn_part(image);
    const int scale = std::min(size / d.width, size / d.height);
    if (scale < 1) fail("icon", "the image is larger than a " + std::to_string(size) + " icon");
    const int left = (size - d.width * scale) / 2;
    const int top = (size - d.height * scale) / 2;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < d.height * scale; ++y) {
        for (int x = 0; x < d.width * scale; ++x) {
            const std::uint8_t index =
                image.pixels[static_cast<std::size_t>(d.top + y / scale) * image.width + d.left + x / scale];
            if (index == 0) continue;  // colour 0 is clear, as where a sprite is drawn
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(top + y) * size + left + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = as_shown(palette.rgb[index * 3 + c]);
            out[3] = 255;
        }
    }
    return rgba;
}

}  // namespace art
