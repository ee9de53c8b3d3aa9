/*
 * Turns cut sprites into looping picture data for GIF files and leaves the encoding for later.
 * plan_animation checks the request, works out one canvas and one delay for every file it plans,
 * and settles each file's order of frames. The closure it hands to the run then calls encode,
 * which paints each frame on a full canvas. Both the canvas and the painting take a frame's pivot
 * from pivot_at, and they must keep doing so, because that is what holds every row of pixels
 * inside the canvas.
 */
#include "cut/animation.h"

#include <algorithm>
#include <cmath>

#include "cut/cut_run.h"
#include "cut/encode_output.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "formats/cutout.h"
#include "formats/pictures/gif_write.h"

namespace {
constexpr int DEFAULT_DURATION = 100;  // milliseconds, as Aseprite's
constexpr const char* TAG_FIELD = "{tag}";

// The pivot's place in a sprite of this size, in whole pixels from its top-left.
std::pair<int, int> pivot_at(const std::optional<Pivot>& pivot, int w, int h) {
    // Floor and not a plain cast, so that a negative pivot rounds the same way as a positive one:
    // -0.5px gives -1, where a cast would give 0. With no pivot, a sprite 15 wide has its centre
    // at 7.
    const Pivot p = pivot.value_or(Pivot{});
    if (p.pixels) return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
    return {static_cast<int>(std::floor(p.x * w)), static_cast<int>(std::floor(p.y * h))};
}

// The frames of a tag in its direction; pingpong goes back without showing either
// end twice.
std::vector<int> frames_of(const FrameTag& tag) {
    // Frames 2 to 5 in pingpong give 2 3 4 5 4 3. A tag of one or two frames gains nothing on the
    // way back.
    std::vector<int> order;
    for (int k = tag.from; k <= tag.to; ++k) order.push_back(k);
    if (tag.direction == "reverse") std::reverse(order.begin(), order.end());
    if (tag.direction == "pingpong") {
        for (int k = tag.to - 1; k > tag.from; --k) order.push_back(k);
    }
    return order;
}

struct Canvas {
    int w = 0, h = 0;
    int pivot_x = 0, pivot_y = 0;
};

// Takes the furthest reach from the pivot on each side over all the frames. Sprites 10 and 16 wide
// with centred pivots reach 5 and 8 to each side, so the canvas is 16 wide with its pivot at 8.
// The reaches start at 0, so a pivot outside a sprite widens the canvas to include it.
Canvas canvas_for(const std::vector<AnimatedFrame>& frames, const std::optional<Pivot>& pivot) {
    int left = 0, right = 0, up = 0, down = 0;
    for (const AnimatedFrame& f : frames) {
        const auto [px, py] = pivot_at(pivot, f.whole_w, f.whole_h);
        left = std::max(left, px);
        right = std::max(right, f.whole_w - px);
        up = std::max(up, py);
        down = std::max(down, f.whole_h - py);
    }
    return {left + right, up + down, left, up};
}

Bytes encode(const Canvas& canvas, const std::vector<AnimatedFrame>& frames, const std::vector<int>& order,
             const std::optional<Pivot>& pivot, const Palette& palette, int fill, int transparent, int delay) {
    const std::size_t size = std::size_t(canvas.w) * canvas.h;
    std::vector<Bytes> pictures;
    std::vector<GifFrame> gif;
    for (const int k : order) {
        const AnimatedFrame& f = frames[std::size_t(k)];
        const auto [px, py] = pivot_at(pivot, f.whole_w, f.whole_h);
        Bytes picture(size, static_cast<std::uint8_t>(fill));
        // An empty box skips the cut and copies no rows, which leaves a canvas of plain fill.
        Bytes box(cutout_bytes(static_cast<std::int16_t>(f.box.w), static_cast<std::int16_t>(f.box.h)));
        if (!box.empty()) {
            cut_box(f.picture->pixels.data(), f.picture->width, f.picture->height, f.box.left, f.box.top,
                    static_cast<std::int16_t>(f.box.w), static_cast<std::int16_t>(f.box.h), box.data());
        }
        // canvas.pivot_x is the largest px of all the frames, so the difference is never negative.
        // With the canvas pivot at 8, a frame's own at 5 and its trimmed box 2 in, the box starts
        // at column 5.
        const int left = canvas.pivot_x - px + f.at_x;
        const int top = canvas.pivot_y - py + f.at_y;
        for (int y = 0; y < f.box.h; ++y) {
            std::copy_n(box.data() + std::size_t(y) * f.box.w, f.box.w,
                        picture.data() + std::size_t(top + y) * canvas.w + left);
        }
        pictures.push_back(std::move(picture));
    }
    // The GIF frames are given the address of each picture's bytes, so `pictures` has to stay
    // alive and unchanged until animated_gif returns.
    for (const Bytes& p : pictures) gif.push_back({p.data(), delay});
    return animated_gif(canvas.w, canvas.h, gif, palette.rgb.data(), transparent);
}
}  // namespace

void check_animation_name(const std::string& name) {
    if (ending_of(name) != ".gif") throw Failure(name, "an animation's name must end in .gif", EXIT_USAGE);
}

void plan_animation(CutRun& run, const char* command, const AtlasOptions& atlas, const std::vector<AnimatedFrame>& frames,
                    const std::vector<FrameTag>& tags, int fill, int transparent) {
    if (atlas.animate.empty()) return;
    if (frames.empty()) throw Failure(atlas.animate, "no frames to animate");
    if (!frames.front().picture->has_palette) {
        throw Failure(atlas.animate, "the input has no palette (a sprite file); give --palette FILE");
    }
    const Canvas canvas = canvas_for(frames, atlas.pivot);
    // GIF counts delays in hundredths of a second, so milliseconds are rounded to the nearest ten:
    // 100 gives 10, 15 gives 2 and 4 gives 0.
    const int delay = ((atlas.duration >= 0 ? atlas.duration : DEFAULT_DURATION) + 5) / 10;
    std::vector<std::pair<std::string, std::vector<int>>> files;
    const std::size_t field = atlas.animate.find(TAG_FIELD);
    if (field == std::string::npos) {
        std::vector<int> all(frames.size());
        for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
        files.emplace_back(atlas.animate, all);
    } else {
        if (tags.empty()) throw Failure(atlas.animate, "holds {tag}: give --tags for its frames", EXIT_USAGE);
        for (const FrameTag& tag : tags) {
            std::string name = atlas.animate;
            name.replace(field, std::string(TAG_FIELD).size(), tag.name);
            files.emplace_back(name, frames_of(tag));
        }
    }
    const Palette palette = frames.front().picture->palette;
    for (const auto& [name, order] : files) {
        // Widened before the first multiplication, so the product is taken in 64 bits. Six frames
        // on a 64x64 canvas count 24576 bytes, one for each pixel.
        const std::uint64_t counted = std::uint64_t(canvas.w) * canvas.h * order.size();
        check_room(run, command, 1, counted);
        const std::optional<Pivot> pivot = atlas.pivot;
        // A plain copy, since C++17 does not let a lambda capture a structured binding such as
        // `order`.
        const std::vector<int> frames_in = order;
        // Everything is captured by value because the closure may run after this function has
        // returned; the copied frames keep their pictures alive through their shared pointers.
        plan_output_later(
            run, name,
            [canvas, frames, frames_in, pivot, palette, fill, transparent, delay] {
                return encode(canvas, frames, frames_in, pivot, palette, fill, transparent, delay);
            },
            counted);
    }
}
