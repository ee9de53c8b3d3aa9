// Decoding a 320x200 PCX picture already in memory into a frame, with a 64000-byte
// memcpy as the yardstick. Compare the ratios, not the times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pcx.h"
#include "gfx/frame.h"
#include "tests/fuzz/pcx_reference.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes read_picture(const std::string& name) {
    std::ifstream in(std::string(KELMOSA_BENCH_DATA) + "/" + name + ".pcx", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_pcx_decode(benchmark::State& state, const char* name) {
    const Bytes file = read_picture(name);
    Bytes frame(FRAME_BYTES);
    decode_pcx(file.data(), file.size(), frame.data());
    // a time is worth nothing for a wrong picture
    if (file.empty() || frame != reference_decode(file.data(), file.size())) {
        state.SkipWithError("the picture is missing or decodes otherwise than the plain reference");
        return;
    }
    for (auto _ : state) {
        decode_pcx(file.data(), file.size(), frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void BM_pcx_yardstick_memcpy(benchmark::State& state) {
    Bytes source(FRAME_BYTES, 7);
    Bytes frame(FRAME_BYTES);
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
}  // namespace

BENCHMARK_CAPTURE(BM_pcx_decode, plasma, "plasma")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_pcx_decode, noise, "noise")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_pcx_decode, flat, "flat")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pcx_yardstick_memcpy)->Unit(benchmark::kMicrosecond);
