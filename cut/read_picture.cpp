#include "cut/read_picture.h"

#include <algorithm>
#include <list>
#include <new>
#include <sstream>

#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/pcx_read.h"
#include "cut/png_read.h"
#include "formats/sprite.h"

namespace {
constexpr std::size_t PCX_HEADER_BYTES = 128;

std::uint64_t sprite_bytes(const Bytes& f) {
    return SPRITE_SIZE_BYTES + sprite_pixel_bytes(read_sprite_size(f.data()));
}

// Fields a PCX header of any kind holds: a known version, encoding and depth.
bool looks_like_pcx_header(const Bytes& f) {
    if (f.size() < PCX_HEADER_BYTES) return false;
    const bool version = f[1] == 0 || (f[1] >= 2 && f[1] <= 5);
    const bool depth = f[3] == 1 || f[3] == 2 || f[3] == 4 || f[3] == 8;
    return version && f[2] <= 1 && depth;
}

// A sprite file has no signature; one exactly as long as its size says is a sprite.
Picture read_sprite(const std::string& path, const Bytes& file, const ReadOptions& options) {
    Picture p;
    const SpriteSize size = read_sprite_size(file.data());
    const auto w = size.width;
    const auto h = size.height;
    if (sprite_pixel_bytes(size) > 0) {
        check_picture_size(path, w, h);
        p.width = w;
        p.height = h;
        p.pixels.assign(file.begin() + SPRITE_SIZE_BYTES, file.begin() + SPRITE_SIZE_BYTES + std::ptrdiff_t(w) * h);
    }
    if (options.palette != nullptr) {
        p.has_palette = true;
        p.palette = *options.palette;
    }
    return p;
}

std::vector<std::string> text_lines(const Bytes& file) {
    std::vector<std::string> lines;
    std::istringstream in(std::string(file.begin(), file.end()));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Lines of "R G B" from `first` on, up to 256 of them; GIMP's carry a name behind.
Palette colour_lines(const std::string& path, const std::vector<std::string>& lines, std::size_t first,
                     bool skip_comments) {
    Palette p;
    p.entries = 0;
    for (std::size_t n = first; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (skip_comments && (line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0)) {
            continue;
        }
        std::istringstream fields(line);
        int rgb[3] = {-1, -1, -1};
        fields >> rgb[0] >> rgb[1] >> rgb[2];
        for (int c : rgb) {
            if (fields.fail() || c < 0 || c > 255) {
                throw Failure(path + ":" + std::to_string(n + 1), "expected a colour as three numbers 0 to 255");
            }
        }
        if (p.entries == 256) throw Failure(path, "holds more than 256 colours");
        for (int c = 0; c < 3; ++c) p.rgb[p.entries * 3 + c] = static_cast<std::uint8_t>(rgb[c]);
        ++p.entries;
    }
    return p;
}
}  // namespace

PictureKind picture_kind(const std::string& path, const Bytes& file, bool frame) {
    if (file.empty()) throw Failure(path, "empty file");
    if (is_png(file)) return PictureKind::png;
    if (file.size() >= 4 && file.size() == sprite_bytes(file)) return PictureKind::sprite;
    if (file.size() >= PCX_HEADER_BYTES && (file[0] == 0x0A || looks_like_pcx_header(file))) return PictureKind::pcx;
    if (file.size() >= 4 && file.size() > sprite_bytes(file)) return PictureKind::sprite;
    if (file[0] == 0x0A) {
        // the editor reads the rest of such a header as 0, and so does --frame
        if (frame) return PictureKind::pcx;
        throw Failure(path, "a PCX file that ends inside its header");
    }
    throw Failure(path, "not a PCX, PNG or sprite file");
}

namespace {
void keep_decoded(DecodedPictures& decoded, DecodedPictures::Entry entry) {
    const std::size_t cost = entry.cost();
    if (cost > DECODED_BUDGET) return;
    while (!decoded.entries.empty() && decoded.bytes + cost > DECODED_BUDGET) {
        decoded.bytes -= decoded.entries.back().cost();
        decoded.entries.pop_back();
    }
    decoded.bytes += cost;
    decoded.entries.push_front(std::move(entry));
}

Picture decode(const std::string& path, const Bytes& file, const ReadOptions& options, bool strict) {
    switch (picture_kind(path, file, options.frame)) {
    case PictureKind::png: return read_png(path, file, options.palette);
    case PictureKind::pcx: return read_pcx(path, file, options.frame, strict);
    case PictureKind::sprite: break;
    }
    return read_sprite(path, file, options);
}
}  // namespace

std::shared_ptr<const Picture> read_picture(CutRun& run, const std::string& path, const ReadOptions& options) {
    DecodedPictures& decoded = run.decoded;
    try {
        // a file read as before, the same way and as strictly, is decoded (and warned about) once
        std::string key = resolve_path(run, path) + (options.frame ? "\n1" : "\n0") + (run.strict ? "1" : "0");
        if (options.palette != nullptr) key.append(options.palette->rgb.begin(), options.palette->rgb.end());
        std::string stamp = input_stamp(run, path);
        auto cached = std::find_if(decoded.entries.begin(), decoded.entries.end(),
                                   [&](const DecodedPictures::Entry& d) { return d.key == key; });
        if (cached != decoded.entries.end() && !stamp.empty() && cached->stamp == stamp) {
            decoded.entries.splice(decoded.entries.begin(), decoded.entries, cached);
            return cached->picture;
        }
        Bytes file = read_input(run, path);
        if (cached != decoded.entries.end() && stamp.empty() && cached->stamp.empty() && cached->file == file) {
            decoded.entries.splice(decoded.entries.begin(), decoded.entries, cached);
            return cached->picture;
        }
        if (cached != decoded.entries.end()) {
            decoded.bytes -= cached->cost();
            decoded.entries.erase(cached);
        }
        auto picture = std::make_shared<const Picture>(decode(path, file, options, run.strict));
        if (!stamp.empty()) Bytes().swap(file);
        keep_decoded(decoded, {std::move(key), std::move(stamp), std::move(file), picture});
        return picture;
    } catch (const std::bad_alloc&) {
        throw Failure(path, "not enough memory to read it");
    }
}

Palette read_palette_file(CutRun& run, const std::string& path) {
    const Bytes file = read_input(run, path);
    if (file.empty()) throw Failure(path, "empty file");
    const std::string start(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 16));
    if (start.rfind("JASC-PAL", 0) == 0) {
        const std::vector<std::string> lines = text_lines(file);
        return colour_lines(path, lines, 3, false);  // the signature, a version and a count
    }
    if (start.rfind("GIMP Palette", 0) == 0) return colour_lines(path, text_lines(file), 1, true);
    const PictureKind kind = picture_kind(path, file);
    if (kind == PictureKind::sprite) throw Failure(path, "a sprite file has no palette");
    Picture p = kind == PictureKind::png ? read_png(path, file, nullptr) : read_pcx(path, file, false, run.strict);
    return p.palette;
}
