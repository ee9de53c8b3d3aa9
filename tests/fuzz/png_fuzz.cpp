// Each input is a PNG for the picture reader, read as it is and again with a
// palette to map colours to. It must be refused with a PictureError or read whole;
// what is read must write back out and read again to the same indices and palette.
#include <cstdint>
#include <cstdlib>

#include "formats/png/png_write.h"
#include "formats/pictures/png_read.h"

namespace {
// Up to this many pixels; larger pictures only cost time, as the reader's own limit
// is tested elsewhere.
constexpr std::uint64_t LARGEST_FUZZED_PIXELS = 1 << 20;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Every colour of an 8-bit grey level, and a few more, so some colour files map.
Palette greys() {
    Palette p;
    for (int i = 0; i < 256; ++i) p.rgb[i * 3] = p.rgb[i * 3 + 1] = p.rgb[i * 3 + 2] = static_cast<std::uint8_t>(i);
    return p;
}

IndexedPicture read(const std::vector<std::uint8_t>& file, const Palette* map_to) {
    PictureReadOptions options;
    options.map_to = map_to;
    PictureFacts facts;
    return read_png(file.data(), file.size(), options, facts);
}

void check(const IndexedPicture& p) {
    if (p.width < 1 || p.height < 1 || p.pixels.size() != std::size_t(p.width) * p.height) std::abort();
    for (const std::uint8_t index : p.pixels) {
        if (index >= p.palette.entries) std::abort();
    }
    const std::vector<std::uint8_t> again = indexed_png(p.width, p.height, p.pixels.data(), p.palette.rgb.data());
    const IndexedPicture back = read(again, nullptr);
    if (back.width != p.width || back.height != p.height || back.pixels != p.pixels) std::abort();
    if (back.palette.rgb != p.palette.rgb || back.palette.entries != 256) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 24 && std::uint64_t(be32(data + 16)) * be32(data + 20) > LARGEST_FUZZED_PIXELS) return -1;
    const std::vector<std::uint8_t> file(data, data + size);
    static const Palette palette = greys();
    for (const Palette* map_to : {static_cast<const Palette*>(nullptr), &palette}) {
        try {
            check(read(file, map_to));
        } catch (const PictureError&) {
        }
    }
    return 0;
}
