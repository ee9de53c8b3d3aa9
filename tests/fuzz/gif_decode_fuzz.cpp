// Each input is a GIF for the browser build's own decoder, read against giflib's
// (built here beside it) for its first frame, its second and all its frames: the
// two must give the same picture, palette and facts, or refuse it with the same
// line. Ours alone may refuse a code past its table, where giflib makes pixels up.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/pictures/gif_decode.h"
#include "formats/pictures/gif_read.h"
#include "formats/pictures/gif_stream.h"

namespace {
const std::string PAST_TABLE = "not a readable GIF: a code names an entry its table does not hold yet";

struct Drawn {
    IndexedPicture picture;
    PictureFacts facts;
    std::string refusal;
};
Drawn drawn(GifOpener open, const std::uint8_t* data, std::size_t size, const PictureReadOptions& options) {
    Drawn d;
    try {
        d.picture = read_gif_with(open, data, size, options, d.facts);
    } catch (const PictureError& e) {
        d.refusal = e.what();
    }
    return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureReadOptions options;
    // larger pictures only cost time; the limits themselves are tested elsewhere
    options.limits.largest_side = 4096;
    options.limits.largest_pixels = 1 << 20;
    for (int k = 0; k < 3; ++k) {
        options.frame = k == 1 ? 1 : 0;
        options.all_frames = k == 2;
        const Drawn want = drawn(open_gif_stream, data, size, options);
        const Drawn got = drawn(open_own_gif_stream, data, size, options);
        if (got.refusal == PAST_TABLE) continue;
        if (got.refusal != want.refusal) std::abort();
        const IndexedPicture &g = got.picture, &w = want.picture;
        if (g.width != w.width || g.height != w.height || g.pixels != w.pixels || g.transparent != w.transparent) std::abort();
        if (g.palette.entries != w.palette.entries || g.palette.rgb != w.palette.rgb) std::abort();
        const PictureFacts &gf = got.facts, &wf = want.facts;
        if (gf.kind != wf.kind || gf.width != wf.width || gf.height != wf.height || gf.bits_per_pixel != wf.bits_per_pixel ||
            gf.frames != wf.frames || gf.palette_entries != wf.palette_entries || gf.guesses != wf.guesses) {
            std::abort();
        }
    }
    return 0;
}
