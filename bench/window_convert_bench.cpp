// The window host's conversion of a frame into display pixels, beside the plain
// per-pixel lookup it replaces. Compare the three in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/window/window_convert.h"

namespace {
struct ConvertFixture {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(64000);
    std::vector<std::uint8_t> dac = std::vector<std::uint8_t>(768);
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(64000);
    PixelTable table;

    ConvertFixture() {
        for (int i = 0; i < 64000; ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + i / 320 * 13);
        for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>((i * 5) % 64);
        build_pixel_table(dac.data(), PixelLayout{}, table);
    }
};

void BM_ConvertPlainLookup(benchmark::State& state) {
    ConvertFixture f;
    for (auto _ : state) {
        const std::uint8_t* in = f.frame.data();
        std::uint32_t* out = f.pixels.data();
        for (int i = 0; i < 64000; ++i) out[i] = f.table.colour[in[i]];
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertPlainLookup);

void BM_ConvertPortable(benchmark::State& state) {
    ConvertFixture f;
    for (auto _ : state) {
        convert_frame_portable(f.frame.data(), f.table, f.pixels.data(), 320 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertPortable);

// What the host runs: the vector path where the processor has it.
void BM_ConvertHost(benchmark::State& state) {
    ConvertFixture f;
    state.SetLabel(convert_frame_vector(f.frame.data(), f.table, f.pixels.data(), 320 * 4)
                       ? "vector path"
                       : "portable path");
    for (auto _ : state) {
        convert_frame(f.frame.data(), f.table, f.pixels.data(), 320 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertHost);

// Once per DAC change.
void BM_BuildPixelTable(benchmark::State& state) {
    ConvertFixture f;
    for (auto _ : state) {
        build_pixel_table(f.dac.data(), PixelLayout{}, f.table);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPixelTable);
}  // namespace
