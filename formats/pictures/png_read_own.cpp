// The PNG reader of a build without libpng (the browser's), over png_decode: the
// same pictures, indices and palettes as the libpng reader gives.
#include <cstdio>
#include <string>
#include <unordered_map>

#include "formats/pictures/picture_bounds.h"
#include "formats/pictures/png_decode.h"
#include "formats/pictures/png_read.h"

// Reads only the header fields, through the same decoder as read_png but with default limits and
// its last argument true. Whatever decode_png throws goes on to the caller.
PngFacts png_facts(const std::uint8_t* data, std::size_t size) {
    const DecodedPng png = decode_png(data, size, PictureLimits{}, true);
    PngFacts f;
    f.width = static_cast<int>(png.width);
    f.height = static_cast<int>(png.height);
    f.bit_depth = png.bits;
    f.colour_type = png.colour_type;
    f.interlace = png.interlaced ? 1 : 0;
    f.palette_entries = png.palette.entries;
    // Only for colour type 3 is the transparency one alpha byte per palette entry, so its size is
    // a count of entries; for other types it is reported as 0.
    f.transparent_entries = png.colour_type == 3 ? static_cast<int>(png.transparency.size()) : 0;
    return f;
}

IndexedPicture read_png(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts) {
    // A first pass for the header alone: the facts are filled in before any check below can throw,
    // and the size limits are applied before the second pass brings in the samples.
    const DecodedPng head = decode_png(data, size, options.limits, true);
    facts.kind = "PNG";
    facts.width = static_cast<int>(head.width);
    facts.height = static_cast<int>(head.height);
    facts.bits_per_pixel = head.bits * head.channels;
    check_picture_limits(head.width, head.height, options.limits);
    if (head.bits == 16) throw PictureError("16 bits a sample; only 8-bit colour or 1 to 8-bit indexed PNGs are read");
    const bool indexed = head.colour_type == 3;
    const bool grey_levels = head.colour_type == 0 && options.map_to == nullptr;
    // A type of its own, not a plain PictureError, so that a caller can tell that the picture
    // would need `map_to`. From here on, a picture that is neither indexed nor grey levels has a
    // non-null `map_to`.
    if (!indexed && !grey_levels && options.map_to == nullptr) throw PictureNeedsPalette("not an indexed PNG");
    const DecodedPng png = decode_png(data, size, options.limits, false);
    IndexedPicture p;
    p.width = static_cast<int>(png.width);
    p.height = static_cast<int>(png.height);
    int entries = 0;
    if (indexed) {
        p.palette = png.palette;
        entries = png.palette.entries;
        // Stops at the first entry with alpha 0, and partly transparent ones do not count: alphas
        // 255, 128, 0, 0 give index 2.
        for (std::size_t i = 0; i < png.transparency.size() && i < std::size_t(entries) && p.transparent < 0; ++i) {
            if (png.transparency[i] == 0) p.transparent = static_cast<int>(i);
        }
    } else if (grey_levels) {
        entries = 1 << png.bits;
        p.palette.entries = entries;
        for (int i = 0; i < entries; ++i) {
            // Spreads the levels over 0 to 255: 2 bits give 4 entries of 0, 85, 170 and 255. There
            // are at least 2 entries, so the divisor is never 0.
            const auto level = static_cast<std::uint8_t>(i * 255 / (entries - 1));
            p.palette.rgb[i * 3] = p.palette.rgb[i * 3 + 1] = p.palette.rgb[i * 3 + 2] = level;
        }
        if (png.transparency.size() >= 2) {
            // For grey, the transparency is one level, high byte first. A level beyond the bit
            // depth matches no pixel and is left out.
            const int grey = png.transparency[0] << 8 | png.transparency[1];
            if (grey < entries) p.transparent = grey;
        }
        facts.guesses.push_back("grey levels 0-" + std::to_string(entries - 1) + " taken as indices, a grey ramp as the palette");
    } else {
        p.palette = *options.map_to;
    }
    facts.palette_entries = indexed || grey_levels ? entries : 0;
    const std::size_t pixels = std::size_t(p.width) * p.height;
    p.pixels.resize(pixels);
    if (indexed || grey_levels) {
        for (std::size_t at = 0; at < pixels; ++at) {
            const std::uint8_t index = png.samples[at];
            // An indexed file may have fewer colours than its bits can number, such as 10 entries
            // at 4 bits, where a sample of 12 stops here.
            if (index >= entries) {
                throw index_past_palette(static_cast<int>(at % p.width), static_cast<int>(at / p.width), index, entries);
            }
            p.pixels[at] = index;
        }
        return p;
    }
    // grey or colour, with or without alpha: each colour to the first index holding it
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    // Runs from the last entry down so that the lowest index is written last and wins: a colour at
    // both 3 and 7 maps to 3.
    for (int i = options.map_to->entries - 1; i >= 0; --i) {
        const std::uint8_t* c = options.map_to->rgb.data() + i * 3;
        index_of[std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]] = static_cast<std::uint8_t>(i);
    }
    const bool grey = (png.colour_type & 2) == 0;
    const int grey_max = (1 << png.bits) - 1;
    for (std::size_t at = 0; at < pixels; ++at) {
        // Steps by whole pixels; an alpha sample, if there is one, is passed over and does not
        // affect the match.
        const std::uint8_t* s = png.samples.data() + at * png.channels;
        std::uint8_t rgb[3];
        if (grey) {
            // Scales by the bit depth as the ramp above does: a 4-bit level of 5 becomes 5 * 255 /
            // 15 = 85.
            rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(s[0] * 255 / grey_max);
        } else {
            rgb[0] = s[0], rgb[1] = s[1], rgb[2] = s[2];
        }
        const auto found = index_of.find(std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2]);
        if (found == index_of.end()) {
            // Exactly enough for the #, six hex digits and the closing null.
            char text[8];
            std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
            throw PictureError("the colour " + std::string(text) + " at " + std::to_string(at % p.width) + "," +
                               std::to_string(at / p.width) + " is not in the palette");
        }
        p.pixels[at] = found->second;
    }
    return p;
}
