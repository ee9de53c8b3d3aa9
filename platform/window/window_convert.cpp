/*
 * Turns a 320x200 screen of 8-bit colour indices into 32-bit pixels. The table must be built
 * before a frame is converted, and again when the DAC or the pixel layout changes, because the
 * converters see colours only through it. It holds each colour twice: as a whole pixel for the
 * portable loop, and split into byte planes for the vector one. convert_frame tries the vector way
 * first and falls back on the portable one.
 */
#include "platform/window/window_convert.h"

#include <cstring>

#include "platform/dac.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KELMOSA_HAVE_VBMI_PATH 1
#endif

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
}  // namespace

void build_pixel_table(const std::uint8_t* dac, const PixelLayout& layout, PixelTable& table) {
    for (int i = 0; i < 256; ++i) {
        // Only the low six bits count, so stray high bits in a DAC byte cannot spill into a
        // neighbouring channel.
        const std::uint32_t r = dac_to_8bit(dac[i * 3] & 0x3F);
        const std::uint32_t g = dac_to_8bit(dac[i * 3 + 1] & 0x3F);
        const std::uint32_t b = dac_to_8bit(dac[i * 3 + 2] & 0x3F);
        const std::uint32_t pixel = (r << layout.red_shift) | (g << layout.green_shift) |
                                    (b << layout.blue_shift) | layout.opaque;
        table.colour[i] = pixel;
        // Plane k takes bits 8k to 8k+7, which is byte k of the pixel in x86 memory. With the
        // default layout, plane 0 is blue and plane 2 red.
        for (int k = 0; k < 4; ++k) table.planes[k][i] = static_cast<std::uint8_t>(pixel >> (8 * k));
    }
    for (int k = 0; k < 4; ++k) {
        unsigned differs = 0;
        // An XOR with entry 0 leaves bits only where an entry differs, so the OR stays zero just
        // when all 256 agree.
        for (int i = 1; i < 256; ++i) differs |= table.planes[k][i] ^ table.planes[k][0];
        table.uniform[k] = differs == 0;
    }
}

// Two pixels to a 64-bit store: the loop is bound by its loads and stores, and this
// halves the stores.
void convert_frame_portable(const std::uint8_t* indices, const PixelTable& table, void* pixels,
                            int pitch) {
    const std::uint32_t* colour = table.colour;
    for (int y = 0; y < HEIGHT; ++y) {
        const std::uint8_t* in = indices + y * WIDTH;
        unsigned char* out = static_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < WIDTH; x += 4) {
            // The left pixel goes in the low half, which a little-endian store puts first in
            // memory.
            const std::uint64_t p0 = colour[in[x]] | static_cast<std::uint64_t>(colour[in[x + 1]]) << 32;
            const std::uint64_t p1 = colour[in[x + 2]] | static_cast<std::uint64_t>(colour[in[x + 3]]) << 32;
            // memcpy because the rows promise only 4-byte alignment, too little for a plain 64-bit
            // store.
            std::memcpy(out + x * 4, &p0, 8);
            std::memcpy(out + x * 4 + 8, &p1, 8);
        }
    }
}

#ifdef KELMOSA_HAVE_VBMI_PATH
namespace {
// 64 indices at a time: each byte of the pixel is looked up in its 256-byte plane
// with two 128-byte permutes chosen by the index's top bit (a plane of one value,
// like alpha, needs none), and the four planes are interleaved into pixels. The
// indices are first put in the order the interleave leaves within its 128-bit
// lanes, so the pixels come out in order.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void convert_vbmi(
    const std::uint8_t* indices, const PixelTable& table, void* pixels, int pitch) {
    __m512i planes[4][4];
    for (int k = 0; k < 4; ++k) {
        // This load faults on an address that is not a multiple of 64; the alignas on `planes` in
        // PixelTable provides for it.
        for (int q = 0; q < 4; ++q) planes[k][q] = _mm512_load_si512(table.planes[k] + 64 * q);
    }
    alignas(64) std::uint8_t order[64];
    for (int lane = 0; lane < 4; ++lane) {
        for (int group = 0; group < 4; ++group) {
            for (int j = 0; j < 4; ++j) {
                // Lane 0 gets indices 0-3, 16-19, 32-35 and 48-51, lane 1 gets 4-7, 20-23 and so
                // on. The first unpacked result takes bytes 0-3 of each lane, which makes it
                // pixels 0 to 15.
                order[16 * lane + 4 * group + j] = static_cast<std::uint8_t>(16 * group + 4 * lane + j);
            }
        }
    }
    const __m512i reorder = _mm512_load_si512(order);
    for (int y = 0; y < HEIGHT; ++y) {
        const std::uint8_t* in = indices + y * WIDTH;
        unsigned char* out = static_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
        // 320 is five times 64, so no tail is left over.
        for (int x = 0; x < WIDTH; x += 64) {
            // (maskz: GCC 12 warns on the unmasked form's undefined source)
            const __m512i index = _mm512_maskz_permutexvar_epi8(~0ull, reorder, _mm512_loadu_si512(in + x));
            const __mmask64 upper = _mm512_movepi8_mask(index);
            __m512i byte[4];
            for (int k = 0; k < 4; ++k) {
                if (table.uniform[k]) {
                    byte[k] = planes[k][0];
                    continue;
                }
                // The permute looks at the low seven bits of an index only, so both halves are
                // looked up for every index and the top bit picks afterwards. Index 200 finds
                // entry 72 in `low` and 128 + 72 = 200 in `high`; its top bit is set, so `high` is
                // kept.
                const __m512i low = _mm512_permutex2var_epi8(planes[k][0], index, planes[k][1]);
                const __m512i high = _mm512_permutex2var_epi8(planes[k][2], index, planes[k][3]);
                byte[k] = _mm512_mask_blend_epi8(upper, low, high);
            }
            const __m512i b01_low = _mm512_unpacklo_epi8(byte[0], byte[1]);
            const __m512i b01_high = _mm512_unpackhi_epi8(byte[0], byte[1]);
            const __m512i b23_low = _mm512_unpacklo_epi8(byte[2], byte[3]);
            const __m512i b23_high = _mm512_unpackhi_epi8(byte[2], byte[3]);
            unsigned char* o = out + x * 4;
            _mm512_storeu_si512(o, _mm512_unpacklo_epi16(b01_low, b23_low));
            _mm512_storeu_si512(o + 64, _mm512_unpackhi_epi16(b01_low, b23_low));
            _mm512_storeu_si512(o + 128, _mm512_unpacklo_epi16(b01_high, b23_high));
            _mm512_storeu_si512(o + 192, _mm512_unpackhi_epi16(b01_high, b23_high));
        }
    }
}

// Has to be asked before convert_vbmi is called, whose instructions fault on a processor without
// them. The answer is kept after the first call.
bool processor_has_vbmi() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
}  // namespace
#endif

// False means that nothing was written to `pixels`, so the caller must convert the frame another
// way.
bool convert_frame_vector(const std::uint8_t* indices, const PixelTable& table, void* pixels,
                          int pitch) {
#ifdef KELMOSA_HAVE_VBMI_PATH
    if (processor_has_vbmi()) {
        convert_vbmi(indices, table, pixels, pitch);
        return true;
    }
#else
    (void)indices, (void)table, (void)pixels, (void)pitch;
#endif
    return false;
}

void convert_frame(const std::uint8_t* indices, const PixelTable& table, void* pixels, int pitch) {
    if (!convert_frame_vector(indices, table, pixels, pitch)) {
        convert_frame_portable(indices, table, pixels, pitch);
    }
}
