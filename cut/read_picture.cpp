/*
 * Finds out what kind of picture a file holds, decodes it with the reader for that kind, and keeps
 * recent results in the run's cache. read_picture looks in the cache first; on a miss it reads the
 * file, and decode asks picture_kind which reader to use. PCX and sprite files have their own
 * readers, and the other kinds go through read_coded. Errors from the format readers are rethrown
 * as a Failure naming the path. Palette files take a separate way in, which leaves the cache
 * alone.
 */
#include "cut/read_picture.h"

#include <algorithm>
#include <list>
#include <new>

#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/palette_files.h"
#include "cut/pcx_read.h"
#include "formats/pictures/bmp_colours.h"
#include "formats/pictures/png_read.h"
#include "formats/sprite.h"

namespace {
constexpr std::size_t PCX_HEADER_BYTES = 128;

// Only a pointer goes to read_sprite_size, so callers must first see that the file has at least 4
// bytes.
std::uint64_t sprite_bytes(const Bytes& f) {
    return SPRITE_SIZE_BYTES + sprite_pixel_bytes(read_sprite_size(f.data()));
}

// Fields a PCX header of any kind holds: a known version, encoding and depth.
bool looks_like_pcx_header(const Bytes& f) {
    // Byte 0 is left out, because picture_kind tests it on its own and accepts either sign.
    // Version 1 and versions above 5 are turned down.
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
    // A size that gives no pixels leaves the picture 0 by 0. Otherwise the copy relies on
    // picture_kind having found the file at least as long as its size says; bytes after the pixels
    // are ignored.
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

}  // namespace

// PCX and sprite give nothing, so a caller must deal with those two before it dereferences the
// result, as decode and read_palette_file do.
std::optional<PictureFormat> coded_format(PictureKind kind) {
    switch (kind) {
    case PictureKind::png: return PictureFormat::png;
    case PictureKind::gif: return PictureFormat::gif;
    case PictureKind::bmp: return PictureFormat::bmp;
    case PictureKind::ilbm: return PictureFormat::ilbm;
    case PictureKind::pbm: return PictureFormat::pbm;
    case PictureKind::tga: return PictureFormat::tga;
    case PictureKind::pcx:
    case PictureKind::sprite: break;
    }
    return std::nullopt;
}

PictureKind picture_kind(const std::string& path, const Bytes& file, bool frame) {
    if (file.empty()) throw Failure(path, "empty file");
    if (const auto format = picture_format(file.data(), file.size(), path)) {
        switch (*format) {
        case PictureFormat::png: return PictureKind::png;
        case PictureFormat::gif: return PictureKind::gif;
        case PictureFormat::bmp: return PictureKind::bmp;
        case PictureFormat::ilbm: return PictureKind::ilbm;
        case PictureFormat::pbm: return PictureKind::pbm;
        case PictureFormat::tga: return PictureKind::tga;
        }
    }
    // The order of these tests matters. A sprite of exact length is taken before the PCX tests, or
    // one whose first byte happens to be 0x0A would be read as PCX. A sprite with bytes left over
    // is a weaker match, so it is tried only once PCX is ruled out.
    if (file.size() >= 4 && file.size() == sprite_bytes(file)) return PictureKind::sprite;
    if (file.size() >= PCX_HEADER_BYTES && (file[0] == 0x0A || looks_like_pcx_header(file))) return PictureKind::pcx;
    if (file.size() >= 4 && file.size() > sprite_bytes(file)) return PictureKind::sprite;
    if (file[0] == 0x0A) {
        // the editor reads the rest of such a header as 0, and so does --frame
        if (frame) return PictureKind::pcx;
        throw Failure(path, "a PCX file that ends inside its header");
    }
    throw Failure(path, "not a PCX, PNG, GIF, BMP, ILBM, PBM, TGA or sprite file");
}

// An empty result means the file is not one this function handles, and the caller may try another
// way; a damaged or oversized one throws instead.
std::optional<ColourPicture> read_colour_picture(const std::string& path, const Bytes& file) {
    try {
        if (picture_format(file.data(), file.size()) == PictureFormat::png) {
            const int type = png_facts(file.data(), file.size()).colour_type;
            // PNG types 2, 4 and 6 are colour, grey with alpha and colour with alpha. Plain grey
            // (0) and indexed (3) give an empty result.
            if (type != 2 && type != 4 && type != 6) return std::nullopt;
            return read_png_colours(file.data(), file.size(), LARGEST_SIDE, LARGEST_PIXELS);
        }
        if (!is_colour_bmp(file.data(), file.size())) return std::nullopt;
        PictureLimits limits;
        limits.largest_side = LARGEST_SIDE;
        limits.largest_pixels = LARGEST_PIXELS;
        return read_bmp_colours(file.data(), file.size(), limits);
    } catch (const PictureError& e) {
        throw Failure(path, e.what());
    } catch (const PngColoursError& e) {
        throw Failure(path, e.what());
    }
}

Picture read_coded(const std::string& path, const Bytes& file, PictureFormat format, const ReadOptions& options,
                   PictureFacts* facts) {
    PictureReadOptions read;
    read.frame = options.frame_index;
    read.all_frames = options.all_frames;
    read.map_to = options.palette;
    read.limits.largest_side = LARGEST_SIDE;
    read.limits.largest_pixels = LARGEST_PIXELS;
    PictureFacts own;
    // The reader always gets somewhere to put its facts: the caller's struct, or a local one that
    // is thrown away.
    PictureFacts& found = facts != nullptr ? *facts : own;
    IndexedPicture coded;
    try {
        coded = read_indexed_picture(format, file.data(), file.size(), read, &found);
    } catch (const PictureNeedsPalette& e) {
        throw Failure(path, std::string(e.what()) + "; give --palette FILE to map its colours to indices");
    } catch (const PictureError& e) {
        throw Failure(path, e.what());
    }
    Picture p;
    p.width = coded.width;
    p.height = coded.height;
    p.pixels = std::move(coded.pixels);
    p.has_palette = true;
    p.palette = coded.palette;
    return p;
}

namespace {
// The newest entry is at the front and the least recently used at the back, where entries are
// dropped. `bytes` must equal the sum of the entries' costs, so an entry may not change its cost
// while listed. With a budget of 100, entries costing 40 and 50 and a new one of 30, the 50 at the
// back goes and 70 remain. A picture over the whole budget is not kept, as it would empty the list
// and still not fit.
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
    const PictureKind kind = picture_kind(path, file, options.frame);
    // a picture of one frame has only frame 0, and all its frames are that one
    if (kind != PictureKind::gif && options.frame_index > 0) {
        throw Failure(path, "it has 1 frame; there is no frame " + std::to_string(options.frame_index));
    }
    switch (kind) {
    case PictureKind::pcx: return read_pcx(path, file, options.frame, strict);
    case PictureKind::sprite: return read_sprite(path, file, options);
    default: break;
    }
    // The dereference holds because the two kinds without a coded format have returned above.
    return read_coded(path, file, *coded_format(kind), options);
}
}  // namespace

std::shared_ptr<const Picture> read_picture(CutRun& run, const std::string& path, const ReadOptions& options) {
    DecodedPictures& decoded = run.decoded;
    try {
        // a file read as before, the same way and as strictly, is decoded (and warned about) once
        std::string key = resolve_path(run, path) + (options.frame ? "\n1" : "\n0") + (run.strict ? "1" : "0") +
                          (options.all_frames ? "*" : std::to_string(options.frame_index));
        // The palette's colours join the key because they can change the result: a sprite takes
        // the palette over, and a colour PNG's indices depend on it.
        if (options.palette != nullptr) key.append(options.palette->rgb.begin(), options.palette->rgb.end());
        std::string stamp = input_stamp(run, path);
        auto cached = std::find_if(decoded.entries.begin(), decoded.entries.end(),
                                   [&](const DecodedPictures::Entry& d) { return d.key == key; });
        if (cached != decoded.entries.end() && !stamp.empty() && cached->stamp == stamp) {
            // Splicing moves the entry to the front without copying it, which marks it as the
            // latest used.
            decoded.entries.splice(decoded.entries.begin(), decoded.entries, cached);
            return cached->picture;
        }
        Bytes file = read_input(run, path);
        // Without a stamp only the contents can show that the file is unchanged, so it is read
        // again and compared byte for byte, which still saves the decoding.
        if (cached != decoded.entries.end() && stamp.empty() && cached->stamp.empty() && cached->file == file) {
            decoded.entries.splice(decoded.entries.begin(), decoded.entries, cached);
            return cached->picture;
        }
        // The outdated entry goes before the new one is made, so a key is listed at most once. If
        // decoding then fails, nothing stays cached for it.
        if (cached != decoded.entries.end()) {
            decoded.bytes -= cached->cost();
            decoded.entries.erase(cached);
        }
        auto picture = std::make_shared<const Picture>(decode(path, file, options, run.strict));
        // With a stamp to compare, the file's bytes are not needed later, and the swap frees them
        // before the entry is built.
        if (!stamp.empty()) Bytes().swap(file);
        // The entry shares ownership of the picture, so the caller's pointer stays good if the
        // entry is dropped later or never kept.
        keep_decoded(decoded, {std::move(key), std::move(stamp), std::move(file), picture});
        return picture;
    } catch (const std::bad_alloc&) {
        throw Failure(path, "not enough memory to read it");
    }
}

Palette read_palette_file(CutRun& run, const std::string& path) {
    const Bytes file = read_input(run, path);
    if (file.empty()) throw Failure(path, "empty file");
    // A text palette is tried first, and only a file that is not one is examined as a picture.
    if (std::optional<Palette> text = read_palette_text(path, file)) return *text;
    const PictureKind kind = picture_kind(path, file);
    if (kind == PictureKind::sprite) throw Failure(path, "a sprite file has no palette");
    // The whole picture is decoded to get at its palette, so a PCX whose size is refused gives no
    // palette either.
    if (kind == PictureKind::pcx) return read_pcx(path, file, false, run.strict).palette;
    return read_coded(path, file, *coded_format(kind), ReadOptions{}).palette;
}
