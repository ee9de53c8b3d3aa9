// Any PNG as colours in a build without libpng (the browser's), over png_decode,
// expanded as libpng expands them: palettes and grey to RGB, tRNS to alpha, 16-bit
// samples to their high byte.
#include "formats/pictures/png_colours.h"

#include "formats/pictures/png_decode.h"

ColourPicture read_png_colours(const std::uint8_t* data, std::size_t size, int largest_side,
                               std::uint64_t largest_pixels) {
    PictureLimits limits;
    limits.largest_side = largest_side;
    limits.largest_pixels = largest_pixels;
    DecodedPng png;
    try {
        png = decode_png(data, size, limits, false);
    } catch (const PictureError& e) {
        throw PngColoursError(e.what());
    }
    ColourPicture p;
    p.width = static_cast<int>(png.width);
    p.height = static_cast<int>(png.height);
    const std::size_t pixels = std::size_t(p.width) * p.height;
    p.rgba.resize(pixels * 4);
    const int grey_max = png.bits >= 8 ? 255 : (1 << png.bits) - 1;
    const auto& t = png.transparency;
    for (std::size_t at = 0; at < pixels; ++at) {
        const std::uint8_t* s = png.samples.data() + at * png.channels;
        std::uint8_t* out = p.rgba.data() + at * 4;
        out[3] = 255;
        switch (png.colour_type) {
        case 3: {
            // an index past the palette is black, as libpng's 256 entries hold it
            const std::uint8_t* c = png.palette.rgb.data() + s[0] * 3;
            out[0] = c[0], out[1] = c[1], out[2] = c[2];
            if (s[0] < t.size()) out[3] = t[s[0]];
            break;
        }
        case 0:
        case 4:
            out[0] = out[1] = out[2] = static_cast<std::uint8_t>(s[0] * 255 / grey_max);
            if (png.colour_type == 4) out[3] = s[1];
            if (png.colour_type == 0 && t.size() >= 2 && (png.bits == 16 ? t[0] : t[1]) == s[0]) out[3] = 0;
            break;
        default:
            out[0] = s[0], out[1] = s[1], out[2] = s[2];
            if (png.colour_type == 6) out[3] = s[3];
            if (png.colour_type == 2 && t.size() >= 6) {
                const int k = png.bits == 16 ? 0 : 1;
                if (t[k] == s[0] && t[2 + k] == s[1] && t[4 + k] == s[2]) out[3] = 0;
            }
            break;
        }
    }
    return p;
}
