#include "cut/remap.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <unordered_set>

#include "cut/cut_run.h"
#include "cut/encode_output.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/read_picture.h"
#include "formats/number_text.h"
#include "formats/pictures/picture_read.h"
#include "formats/sprite.h"

namespace {
// What is mapped: each pixel's colour and alpha, and for an indexed input its index.
struct Input {
    int width = 0, height = 0;
    Bytes rgba;     // a colour input's pixels
    std::shared_ptr<const Picture> indexed;  // or an indexed one's
    std::uint32_t rgb_at(std::size_t at, int& alpha) const {
        if (indexed == nullptr) {
            const std::uint8_t* c = rgba.data() + at * 4;
            alpha = c[3];
            return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
        }
        const std::uint8_t* c = indexed->palette.rgb.data() + indexed->pixels[at] * 3;
        alpha = 255;
        return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
    }
};

Input read_input_picture(CutRun& run, const Source& source) {
    Input in;
    if (source.palette.empty()) {
        // a colour PNG or BMP is read as its colours; others as indices
        if (std::optional<ColourPicture> p = read_colour_picture(source.path, read_input(run, source.path))) {
            in.width = p->width;
            in.height = p->height;
            in.rgba = std::move(p->rgba);
            return in;
        }
    }
    ReadOptions options;
    options.frame = source.frame;
    std::optional<Palette> palette;
    if (!source.palette.empty()) palette = read_palette_file(run, source.palette);
    options.palette = palette ? &*palette : nullptr;
    std::shared_ptr<const Picture> p = read_picture(run, source.path, options);
    if (palette && p->has_palette && p->palette.rgb != palette->rgb) {
        auto recoloured = std::make_shared<Picture>(*p);
        recoloured->palette = *palette;
        p = std::move(recoloured);
    }
    if (!p->has_palette) throw Failure(source.path, "a sprite file has no colours to map; give --palette FILE");
    in.width = p->width;
    in.height = p->height;
    in.indexed = std::move(p);
    return in;
}

std::string hex_colour(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}


struct Unmapped {
    std::uint32_t rgb;
    std::size_t at;  // the first pixel with it
};

// One band of rows, mapped; the colours it could not map, each at its first pixel.
void map_band(const Input& in, const ColourMap& map, const RemapOptions& o, int y0, int y1, Bytes& out,
              std::vector<Unmapped>& unmapped) {
    std::unordered_set<std::uint32_t> seen;
    std::uint32_t last = 0xFFFFFFFF;
    int last_index = -1;
    for (std::size_t at = std::size_t(y0) * in.width; at < std::size_t(y1) * in.width; ++at) {
        if (in.indexed != nullptr && o.lock.holds(in.indexed->pixels[at])) {
            out[at] = in.indexed->pixels[at];
            continue;
        }
        int alpha = 255;
        const std::uint32_t rgb = in.rgb_at(at, alpha);
        if (alpha == 0 && o.alpha_to >= 0) {
            out[at] = static_cast<std::uint8_t>(o.alpha_to);
            continue;
        }
        if (rgb != last) {
            last = rgb;
            last_index = o.nearest ? map.nearest(rgb) : map.exact(rgb);
            if (last_index < 0 && seen.insert(rgb).second) unmapped.push_back({rgb, at});
        }
        out[at] = static_cast<std::uint8_t>(std::max(last_index, 0));
    }
}

constexpr std::size_t LISTED = 10;  // unmapped colours named in the error

// The indices of the palette that neither --reserve nor --lock keeps out of the mapping.
std::array<bool, 256> indices_to_map(const RemapOptions& o, const Palette& target) {
    std::array<bool, 256> allowed{};
    bool any = false;
    for (int i = 0; i < target.entries; ++i) {
        allowed[i] = !o.reserve.holds(i) && !o.lock.holds(i);
        any = any || allowed[i];
    }
    if (!any) throw Failure(o.to, "no index of the palette is left to map to", EXIT_USAGE);
    return allowed;
}

// The picture to map into: the palette's colours, the locked entries keeping their own.
Picture remapped_picture(const Input& in, const Palette& target, const RemapOptions& o) {
    Picture p;
    p.width = in.width;
    p.height = in.height;
    p.has_palette = true;
    p.palette = target;
    p.palette.entries = 256;
    if (in.indexed != nullptr && o.lock.last >= o.lock.first) {
        for (int i = o.lock.first; i <= o.lock.last; ++i) {
            std::copy_n(in.indexed->palette.rgb.begin() + i * 3, 3, p.palette.rgb.begin() + i * 3);
        }
    }
    p.pixels.resize(std::size_t(in.width) * in.height);
    return p;
}

// Every pixel mapped, in bands of rows on a few threads; the colours it could not
// map, each once, at its first pixel.
std::vector<Unmapped> map_pixels(const Input& in, const ColourMap& map, const RemapOptions& o, Bytes& out) {
    // a colour's first pixel is in the first band with it
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   out.size() < (std::size_t{1} << 16) ? 1 : 8);
    std::vector<std::vector<Unmapped>> unmapped(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        const int y0 = in.height * t / threads, y1 = in.height * (t + 1) / threads;
        if (t == threads - 1) {
            map_band(in, map, o, y0, y1, out, unmapped[t]);
        } else {
            workers.emplace_back([&, t, y0, y1] { map_band(in, map, o, y0, y1, out, unmapped[t]); });
        }
    }
    for (std::thread& w : workers) w.join();
    std::vector<Unmapped> missing;
    std::unordered_set<std::uint32_t> listed;
    for (const auto& band : unmapped) {
        for (const Unmapped& u : band) {
            if (listed.insert(u.rgb).second) missing.push_back(u);
        }
    }
    return missing;
}

// The count of colours not in the palette, and the first few with where each first is.
std::string unmapped_line(const std::vector<Unmapped>& missing, const std::string& palette, int width) {
    std::string line = with_digit_groups(missing.size()) + (missing.size() == 1 ? " colour is" : " colours are") +
                       " not in the palette " + palette + ":";
    for (std::size_t k = 0; k < std::min(missing.size(), LISTED); ++k) {
        line += (k == 0 ? " " : ", ") + hex_colour(missing[k].rgb) + " at " + std::to_string(missing[k].at % width) +
                "," + std::to_string(missing[k].at / width);
    }
    if (missing.size() > LISTED) line += " and " + with_digit_groups(missing.size() - LISTED) + " more";
    return line + "; --nearest maps them to the nearest colour";
}

// --swap N:M, in the order given: the indices exchanged in the pixels and the palette.
void swap_indices(Picture& p, const std::vector<std::pair<int, int>>& swaps) {
    for (const auto& [n, m] : swaps) {
        for (std::uint8_t& px : p.pixels) px = px == n ? static_cast<std::uint8_t>(m) : px == m ? static_cast<std::uint8_t>(n) : px;
        std::swap_ranges(p.palette.rgb.begin() + n * 3, p.palette.rgb.begin() + n * 3 + 3, p.palette.rgb.begin() + m * 3);
    }
}
}  // namespace

void remap_command(CutRun& run, const RemapOptions& o) {
    output_kind(o.out);
    const Palette target = read_palette_file(run, o.to);
    const Input in = read_input_picture(run, o.source);
    if (o.lock.last >= o.lock.first && in.indexed == nullptr) {
        throw Failure(o.source.path, "--lock keeps indices, and this picture has none: it is true-colour", EXIT_USAGE);
    }
    ColourMap map(target, indices_to_map(o, target), o.prefer);
    const std::size_t pixels = std::size_t(in.width) * in.height;
    if (o.nearest && pixels >= (std::size_t{1} << 20)) map.remember_nearest();
    const std::uint64_t counted = pixels + (output_kind(o.out) == OutputKind::sprite ? SPRITE_SIZE_BYTES : 0);
    check_room(run, "remap", 1, counted);

    Picture p = remapped_picture(in, target, o);
    const std::vector<Unmapped> missing = map_pixels(in, map, o, p.pixels);
    if (!missing.empty()) throw Failure(o.source.path, unmapped_line(missing, o.to, in.width));
    swap_indices(p, o.swaps);
    check_encodable(o.out, p.width, p.height, true, static_cast<std::int16_t>(p.width), static_cast<std::int16_t>(p.height));
    auto whole = std::make_shared<const Picture>(std::move(p));
    const std::string out = o.out;
    EncodeOptions options;
    options.transparent = o.source.transparent >= 0 ? o.source.transparent : run.transparent;
    plan_output_later(run, out, [whole, out, options] { return encode_picture(out, *whole, options); },
                      counted);
}
