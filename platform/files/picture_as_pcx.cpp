#include "platform/files/picture_as_pcx.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "formats/pcx_writer.h"
#include "formats/pictures/bmp_colours.h"
#include "formats/pictures/picture_read.h"
#include "formats/pictures/png_colours.h"
#include "formats/sprite.h"

namespace {
// The program holds a picture whole: larger ones are left for it to refuse.
constexpr int LARGEST_SIDE = 16384;
constexpr std::uint64_t LARGEST_PIXELS = std::uint64_t{64} << 20;

// A sprite file has no signature: one exactly as long as its size words say is one,
// whatever its first bytes.
bool is_sprite_file(const std::uint8_t* data, std::size_t size) {
    if (size < SPRITE_SIZE_BYTES) return false;
    const std::uint64_t pixels = sprite_pixel_bytes(read_sprite_size(data));
    return pixels > 0 && SPRITE_SIZE_BYTES + pixels == size;
}

std::optional<PictureFormat> converted_format(const std::uint8_t* data, std::size_t size) {
    const std::optional<PictureFormat> format = picture_format(data, size);
    if (!format || *format == PictureFormat::tga) return std::nullopt;
    return format;
}

// A colour picture of up to 256 colours, each an index in the order it first appears.
PictureAsPcx colours_as_pcx(const ColourPicture& p) {
    PictureAsPcx out;
    std::vector<std::uint64_t> seen(std::size_t{1} << 18);  // a bit for each of the 2^24 colours
    std::vector<std::uint8_t> pixels(std::size_t(p.width) * p.height);
    std::uint8_t rgb[768] = {};
    std::vector<std::uint32_t> order;
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        const std::uint8_t* c = p.rgba.data() + at * 4;
        const std::uint32_t colour = std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
        std::uint64_t& word = seen[colour >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (colour & 63);
        if ((word & bit) == 0) {
            word |= bit;
            if (order.size() < 256) std::memcpy(rgb + order.size() * 3, c, 3);
            order.push_back(colour);
        }
    }
    out.colours = order.size();
    if (order.empty()) return {};
    if (order.size() > 256) {
        out.outcome = PictureAsPcx::Outcome::too_many_colours;
        return out;
    }
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    for (std::size_t i = 0; i < order.size(); ++i) index_of.emplace(order[i], static_cast<std::uint8_t>(i));
    std::uint32_t last = order[0];
    std::uint8_t last_index = 0;
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        const std::uint8_t* c = p.rgba.data() + at * 4;
        const std::uint32_t colour = std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
        if (colour != last) {
            last = colour;
            last_index = index_of.at(colour);
        }
        pixels[at] = last_index;
    }
    out.outcome = PictureAsPcx::Outcome::converted;
    out.pcx = art::pcx_file(p.width, p.height, pixels.data(), rgb);
    return out;
}
}  // namespace

bool has_picture_signature(const std::uint8_t* start, std::size_t size) {
    return converted_format(start, size).has_value();
}

PictureAsPcx picture_as_pcx(const std::uint8_t* data, std::size_t size) {
    const std::optional<PictureFormat> format = converted_format(data, size);
    if (!format || is_sprite_file(data, size)) return {};
    PictureReadOptions options;
    options.limits.largest_side = LARGEST_SIDE;
    options.limits.largest_pixels = LARGEST_PIXELS;
    try {
        try {
            const IndexedPicture p = read_indexed_picture(*format, data, size, options);
            PictureAsPcx out;
            out.outcome = PictureAsPcx::Outcome::converted;
            out.pcx = art::pcx_file(p.width, p.height, p.pixels.data(), p.palette.rgb.data());
            return out;
        } catch (const PictureNeedsPalette&) {
            // a colour PNG or BMP, whose colours may yet be few enough
            if (*format == PictureFormat::bmp) return colours_as_pcx(read_bmp_colours(data, size, options.limits));
            if (*format != PictureFormat::png) return {};
            return colours_as_pcx(read_png_colours(data, size, LARGEST_SIDE, LARGEST_PIXELS));
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::runtime_error&) {
    }
    // a file that does not read as the picture its first bytes promise goes to the
    // program as it is, as every file did before
    return {};
}
