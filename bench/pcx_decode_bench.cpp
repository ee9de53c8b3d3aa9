// Decoding a 320x200 PCX picture already in memory into a frame: our reader beside
// SDL2_image's on the same files in the same run, and a 64000-byte memcpy as the
// yardstick. Compare the ratios, not the times.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pcx.h"
#include "gfx/frame.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes read_picture(const std::string& name) {
    std::ifstream in(std::string(KELMOSA_BENCH_DATA) + "/" + name + ".pcx", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SDL2_image's reader, its surface copied into a frame.
bool sdl_decode(const Bytes& file, std::uint8_t* frame) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* surface = IMG_LoadPCX_RW(rw);
    SDL_RWclose(rw);
    if (surface == nullptr) return false;
    const bool indexed = surface->format->BitsPerPixel == 8 && surface->w == FRAME_WIDTH && surface->h == FRAME_HEIGHT;
    if (indexed) {
        const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
        for (int y = 0; y < FRAME_HEIGHT; ++y) {
            std::memcpy(frame + y * FRAME_WIDTH, pixels + y * surface->pitch, FRAME_WIDTH);
        }
    }
    SDL_FreeSurface(surface);
    return indexed;
}

// Both readers have to agree on the picture before either is timed.
bool readers_agree(const Bytes& file) {
    Bytes ours(FRAME_BYTES);
    Bytes theirs(FRAME_BYTES);
    decode_pcx(file.data(), file.size(), ours.data());
    return sdl_decode(file, theirs.data()) && ours == theirs;
}

void BM_pcx_decode(benchmark::State& state, const char* name) {
    const Bytes file = read_picture(name);
    if (file.empty() || !readers_agree(file)) {
        state.SkipWithError("the picture is missing or the readers disagree");
        return;
    }
    Bytes frame(FRAME_BYTES);
    for (auto _ : state) {
        decode_pcx(file.data(), file.size(), frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void BM_pcx_sdl_image(benchmark::State& state, const char* name) {
    const Bytes file = read_picture(name);
    if (file.empty() || !readers_agree(file)) {
        state.SkipWithError("the picture is missing or the readers disagree");
        return;
    }
    Bytes frame(FRAME_BYTES);
    for (auto _ : state) {
        sdl_decode(file, frame.data());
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
BENCHMARK_CAPTURE(BM_pcx_sdl_image, plasma, "plasma")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_pcx_decode, noise, "noise")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_pcx_sdl_image, noise, "noise")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_pcx_decode, flat, "flat")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_pcx_sdl_image, flat, "flat")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pcx_yardstick_memcpy)->Unit(benchmark::kMicrosecond);
