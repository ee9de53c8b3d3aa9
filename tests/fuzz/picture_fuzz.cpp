// Each input is a picture for one reader of formats/pictures (the build names it,
// one target a reader), read for its first frame, its second and all its frames.
// It must be refused with a PictureError or read whole, every index within its
// palette; what is read must write out as a BMP and read again the same. A BMP is
// also read as colours, which must be refused the same way or come whole.
#include <cstdint>
#include <cstdlib>

#include "formats/pictures/bmp_colours.h"
#include "formats/pictures/bmp_write.h"
#include "formats/pictures/picture_read.h"

namespace {
constexpr PictureFormat FUZZED = PictureFormat::KELMOSA_FUZZED_FORMAT;

void check(const IndexedPicture& p) {
    if (p.width < 1 || p.height < 1 || p.pixels.size() != std::size_t(p.width) * p.height) std::abort();
    if (p.palette.entries < 1 || p.palette.entries > 256) std::abort();
    for (const std::uint8_t index : p.pixels) {
        if (index >= p.palette.entries) std::abort();
    }
    const std::vector<std::uint8_t> again = bmp_file(p.width, p.height, p.pixels.data(), p.palette.rgb.data());
    const IndexedPicture back = read_indexed_picture(PictureFormat::bmp, again.data(), again.size());
    if (back.width != p.width || back.height != p.height || back.pixels != p.pixels) std::abort();
    if (back.palette.rgb != p.palette.rgb || back.palette.entries != 256) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureReadOptions options;
    // larger pictures only cost time; the limits themselves are tested elsewhere
    options.limits.largest_side = 4096;
    options.limits.largest_pixels = 1 << 20;
    for (int k = 0; k < (FUZZED == PictureFormat::gif ? 3 : 1); ++k) {
        options.frame = k == 1 ? 1 : 0;
        options.all_frames = k == 2;
        try {
            check(read_indexed_picture(FUZZED, data, size, options));
        } catch (const PictureError&) {
        }
    }
    if (FUZZED == PictureFormat::bmp && is_colour_bmp(data, size)) {
        try {
            const ColourPicture p = read_bmp_colours(data, size, options.limits);
            if (p.width < 1 || p.height < 1 || p.rgba.size() != std::size_t(p.width) * p.height * 4) std::abort();
        } catch (const PictureError&) {
        }
    }
    return 0;
}
