/*
 * Scales 32-bit frame pixels to window lines, using one list of taps across and one down. Each
 * frame row needed is widened once per call into its own slot in `rows_`, and window lines are
 * then copied from one such row or blended from two. The taps must be set before scaling.
 */
#include "platform/window/window_scale.h"

#include "platform/screen_size.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int WIDTH = SCREEN_WIDTH;
constexpr int HEIGHT = SCREEN_HEIGHT;
}  // namespace

// Two channels at a time, each in 16 bits: a channel times 256 never overflows them.
std::uint32_t blend_pixels(std::uint32_t a, std::uint32_t b, unsigned weight) {
    // `weight` must not exceed 256, or this wraps round.
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    // Shifted down before multiplying, these channels land back in their own places, so only the
    // mask is needed.
    const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return even | odd;
}

void FrameScaler::set_taps(std::vector<Tap> across, std::vector<Tap> down) {
    across_ = std::move(across);
    down_ = std::move(down);
    rows_.assign(static_cast<std::size_t>(across_.size()) * HEIGHT, 0);
    row_done_.assign(HEIGHT, 0);
    call_ = 0;
}

// Relies on taps that never step backwards. A blended line also shows the row after `first`, so a
// change in row 5 includes a line with first 4 and weight 128. `end` is exclusive, and equals
// `begin` when no line shows the rows.
void FrameScaler::rows_showing(int first_row, int last_row, int& begin, int& end) const {
    const int n = height();
    begin = 0;
    while (begin < n && down_[begin].first + (down_[begin].weight != 0 ? 1 : 0) < first_row) ++begin;
    end = begin;
    while (end < n && down_[end].first <= last_row) ++end;
}

const std::uint32_t* FrameScaler::scaled_row(const std::uint32_t* frame, int row) {
    std::uint32_t* out = rows_.data() + static_cast<std::size_t>(row) * across_.size();
    // The stamp holds only within one call, as the frame's pixels may differ by the next.
    if (row_done_[row] == call_) return out;
    row_done_[row] = call_;
    const std::uint32_t* in = frame + row * WIDTH;
    for (std::size_t x = 0; x < across_.size(); ++x) {
        const Tap t = across_[x];
        out[x] = t.weight == 0 ? in[t.first] : blend_pixels(in[t.first], in[t.first + 1], t.weight);
    }
    return out;
}

void FrameScaler::scale(const std::uint32_t* frame, int begin, int end, void* out, int pitch) {
    if (++call_ == 0) {  // a new number for every call, also after wrapping round
        std::fill(row_done_.begin(), row_done_.end(), 0);
        call_ = 1;
    }
    const std::size_t bytes = across_.size() * sizeof(std::uint32_t);
    auto* line = static_cast<unsigned char*>(out);
    for (int y = begin; y < end; ++y, line += pitch) {
        const Tap t = down_[y];
        const std::uint32_t* upper = scaled_row(frame, t.first);
        if (t.weight == 0) {
            std::memcpy(line, upper, bytes);
            continue;
        }
        const std::uint32_t* lower = scaled_row(frame, std::min(t.first + 1, HEIGHT - 1));
        auto* pixels = reinterpret_cast<std::uint32_t*>(line);
        for (std::size_t x = 0; x < across_.size(); ++x) pixels[x] = blend_pixels(upper[x], lower[x], t.weight);
    }
}
