// Screen memory and the DAC as display pixels: 64000 indices into 320x200 pixels of
// a 32-bit format with 8 bits a channel, through a table built once per DAC change.
#pragma once

#include <cstdint>

// Where each 8-bit channel sits in a 32-bit pixel, and the bits that make it opaque.
struct PixelLayout {
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    std::uint32_t opaque = 0;
};

struct PixelTable {
    std::uint32_t colour[256];
    // The same colours one byte of the pixel at a time, for the vector path.
    alignas(64) std::uint8_t planes[4][256];
    bool uniform[4];  // the plane holds one value throughout (the alpha byte, say)
};

void build_pixel_table(const std::uint8_t* dac, const PixelLayout& layout, PixelTable& table);

// 320x200 indices into rows of `pitch` bytes at `pixels` (4-byte aligned).
void convert_frame(const std::uint8_t* indices, const PixelTable& table, void* pixels, int pitch);

// The two ways convert_frame may take, for tests and benchmarks: the portable one,
// and the byte-permute one where the processor has it (false when it has not).
void convert_frame_portable(const std::uint8_t* indices, const PixelTable& table, void* pixels,
                            int pitch);
bool convert_frame_vector(const std::uint8_t* indices, const PixelTable& table, void* pixels,
                          int pitch);
