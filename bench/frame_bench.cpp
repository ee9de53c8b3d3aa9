// Whole-frame copies and one editor pass's composition, each beside its yardstick
// in the same run: compare the ratios, not the times (the machine's speed drifts).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/frame.h"

namespace {
struct Frames {
    std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(FRAME_BYTES);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(FRAME_BYTES);
    std::vector<std::uint8_t> display = std::vector<std::uint8_t>(FRAME_BYTES);  // stands for the screen
    Frames() {
        // i * 31 alone repeats every 256 bytes; i >> 9 adds one per 512 bytes, so byte 0 holds 0
        // and byte 512 holds 1.
        for (int i = 0; i < FRAME_BYTES; ++i) picture[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    }
};

constexpr std::uint8_t CROSS[49] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 1, 1, 0, 15, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};

void BM_memcpy_64000(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        std::memcpy(f.work.data(), f.picture.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(f.work.data());
        // Together with DoNotOptimize this makes the compiler treat the copied bytes as read;
        // otherwise it could drop the copy and time an empty loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpy_64000);

void BM_copy_frame(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        copy_frame(f.work.data(), f.picture.data());
        benchmark::DoNotOptimize(f.work.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_copy_frame);

void BM_two_frame_copies(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        copy_frame(f.work.data(), f.picture.data());
        // Reads what the copy above wrote. These two copies are the ones BM_pass_composition also
        // makes, so its extra time over this benchmark is the drawing.
        copy_frame(f.display.data(), f.work.data());
        benchmark::DoNotOptimize(f.display.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_two_frame_copies);

// Picture into the work frame, the crosshair and a 100x60 outline, onto the display.
void BM_pass_composition(benchmark::State& state) {
    Frames f;
    // work_buffer is a global, and f dies when this function returns: the old pointer is put back
    // at the end so that nothing is left pointing at freed memory.
    FrameBuffer saved = work_buffer;
    work_buffer = f.work.data();
    int x = 0;
    for (auto _ : state) {
        copy_frame(work_buffer, f.picture.data());
        put_sprite(static_cast<std::int16_t>(100 + x), 80, 7, 7, work_buffer, CROSS);
        // Both corners are inside the box: columns 40 to 139 make 100, rows 50 to 109 make 60.
        draw_box_outline(static_cast<std::int16_t>(40 + x), 50, static_cast<std::int16_t>(139 + x), 109, 15);
        copy_frame(f.display.data(), work_buffer);
        // x runs 0 to 63 and wraps, so the drawing moves between passes while the box's right edge
        // goes no further than 139 + 63 = 202.
        x = (x + 1) & 63;
        benchmark::DoNotOptimize(f.display.data());
        benchmark::ClobberMemory();
    }
    work_buffer = saved;
}
BENCHMARK(BM_pass_composition);
}  // namespace
