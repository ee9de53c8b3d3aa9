// Each input is a file for kelmosa-cut as a PCX: its kind read from its content,
// its header's facts, the picture decoded at its own size or as the editor's frame,
// then the sprites detected on it and cut out. Refused with a Failure or read
// whole; every box found lies on the picture, and every cut is the box's pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cut/detect.h"
#include "cut/failure.h"
#include "cut/pcx_read.h"
#include "cut/read_picture.h"
#include "formats/cutout.h"

namespace {
// Larger pictures only cost time: the size limit is tested elsewhere.
constexpr std::int64_t LARGEST_FUZZED_PIXELS = 1 << 20;

int word(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

void check_cuts(const Picture& p, int connect, int merge) {
    const int background = border_background(p);
    const std::vector<FoundBox> boxes = find_sprites(p, background, connect, 1, 1, merge, 1 << 16);
    Bytes cut;
    for (std::size_t k = 0; k < boxes.size() && k < 16; ++k) {
        const FoundBox& b = boxes[k];
        if (b.x < 0 || b.y < 0 || b.w < 1 || b.h < 1 || b.x + b.w > p.width || b.y + b.h > p.height) std::abort();
        const auto w = static_cast<std::int16_t>(b.w);
        const auto h = static_cast<std::int16_t>(b.h);
        cut.assign(cutout_bytes(w, h), 0xEE);
        cut_box(p.pixels.data(), p.width, p.height, b.x, b.y, w, h, cut.data());
        for (int y = 0; y < b.h; ++y) {
            const std::uint8_t* from = p.pixels.data() + std::size_t(b.y + y) * p.width + b.x;
            if (std::memcmp(cut.data() + std::size_t(y) * b.w, from, std::size_t(b.w)) != 0) std::abort();
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 12 && std::int64_t(word(data + 8) + 1) * (word(data + 10) + 1) > LARGEST_FUZZED_PIXELS) return -1;
    const Bytes file(data, data + size);
    // the input's own last byte picks how it is read, so any PCX is a seed
    const int choice = size > 0 ? data[size - 1] : 0;
    const bool frame = (choice & 1) != 0;
    const int connect = (choice & 2) != 0 ? 4 : 8;
    const int merge = (choice >> 2) & 3;
    try {
        if (picture_kind("input", file, frame) != PictureKind::pcx) return 0;
        const PcxFacts facts = pcx_facts(file);
        const Picture p = read_pcx("input", file, frame, false);
        if (p.width < 1 || p.height < 1 || p.pixels.size() != std::size_t(p.width) * p.height) std::abort();
        if (!p.has_palette) std::abort();
        if (!frame && facts.scan_lines && (p.width != facts.xmax + 1 || p.height != facts.ymax + 1)) std::abort();
        check_cuts(p, connect, merge);
    } catch (const Failure&) {
    }
    return 0;
}
