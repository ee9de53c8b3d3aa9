#include "cut/pack.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "cut/animation.h"
#include "cut/command_line.h"
#include "cut/cut_list.h"
#include "cut/cut_run.h"
#include "cut/encode_output.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/max_rects.h"
#include "cut/trim_box.h"

namespace {
struct Sprite {
    std::string name;
    std::shared_ptr<const Picture> picture;
};

// A sprite as it goes into the atlas: the kept box's pixels, in the atlas's palette.
struct Piece {
    int w = 0, h = 0;
    Bytes pixels;
    int source_x = 0, source_y = 0, source_w = 0, source_h = 0;
    int same_as = -1;  // with --dedupe, the first piece of the same pixels
};

bool is_picture_name(const std::string& name) {
    const std::string e = ending_of(name);
    return e == ".png" || e == ".pcx" || e == ".bmp" || e == ".gif" || e == ".spr" || e == ".raw";
}

// The pictures that the lines of a cut list, or one command line, would write; none
// of them is written. A .raw has no size, so it cannot be a sprite.
void take_planned(CutRun& sub, const ReadOptions& read, std::vector<Sprite>& sprites) {
    for (const Plan::Output& o : sub.plan.outputs) {
        if (!is_picture_name(o.name)) continue;
        if (ending_of(o.name) == ".raw") {
            throw Failure(o.name, "a .raw has no size to pack; name the sprites .png, .pcx or .spr");
        }
        sprites.push_back({o.name, read_picture(sub, o.name, read)});
    }
}

void from_lines(CutRun& run, const PackOptions& o, const ReadOptions& read, std::vector<Sprite>& sprites) {
    // `what` names the failures of the lines planned; a cut list names itself and its line, so "" leaves them be
    const auto planned_apart = [&](const std::string& what, const auto& plan) {
        CutRun sub;
        sub.strict = run.strict;
        sub.limits = run.limits;
        sub.base_folder = run.base_folder;
        std::swap(sub.decoded, run.decoded);  // one sheet is decoded once
        try {
            plan(sub);
        } catch (const Failure& f) {
            std::swap(sub.decoded, run.decoded);
            if (what.empty()) throw;
            throw Failure(what, f.name.empty() ? f.what() : f.name + ": " + f.what(), f.status);
        }
        std::swap(sub.decoded, run.decoded);
        take_planned(sub, read, sprites);
    };
    for (const std::string& line : o.from) {
        planned_apart("--from", [&](CutRun& sub) {
            const std::vector<std::string> words = cut_list_words(line);
            if (!words.empty() && words[0] == "run") {
                throw Failure("", "give a cut list with --list, not run", EXIT_USAGE);
            }
            if (!words.empty() && words[0] == "pack") throw Failure("", "a pack cannot take another's atlas", EXIT_USAGE);
            plan_command(sub, words, true);
        });
    }
    for (const std::string& list : o.lists) {
        planned_apart("", [&](CutRun& sub) { plan_cut_list(sub, list); });
    }
}

std::string hex_colour(const std::uint8_t* rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// Each index of a sprite in another palette is the first entry of `to` holding its
// colour; the transparent index stays itself.
Bytes mapped(const Sprite& s, const Bytes& pixels, const Palette& to, const std::string& palette_name,
             int transparent) {
    int map[256];
    for (int i = 0; i < 256; ++i) map[i] = -1;
    map[transparent] = transparent;
    Bytes out(pixels.size());
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const int i = pixels[k];
        if (map[i] < 0) {
            const std::uint8_t* c = s.picture->palette.rgb.data() + i * 3;
            for (int j = 0; j < 256 && map[i] < 0; ++j) {
                if (std::equal(c, c + 3, to.rgb.data() + j * 3)) map[i] = j;
            }
            if (map[i] < 0) {
                throw Failure(s.name, "colour " + hex_colour(c) + " (index " + std::to_string(i) + ") is not in " +
                                          palette_name);
            }
        }
        out[k] = static_cast<std::uint8_t>(map[i]);
    }
    return out;
}

// The atlas's name with {page} (or {page:03}) as the page's number; no other field.
std::string page_name(const std::string& pattern, int page) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if ((c == '{' || c == '}') && at + 1 < pattern.size() && pattern[at + 1] == c) {
            out += c;
            ++at;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const std::size_t close = pattern.find('}', at);
        const std::string field = close == std::string::npos ? "" : pattern.substr(at + 1, close - at - 1);
        std::size_t digits = 0;
        bool good = field.rfind("page", 0) == 0;
        if (good && field.size() > 4) {
            const std::string width = field.substr(5);
            good = field[4] == ':' && !width.empty() && width.size() <= 2 &&
                   width.find_first_not_of("0123456789") == std::string::npos && std::stoi(width) <= 9;
            digits = good ? static_cast<std::size_t>(std::stoi(width)) : 0;
        }
        if (!good) throw Failure(pattern, "the only field of an atlas's name is {page}", EXIT_USAGE);
        std::string number = std::to_string(page);
        if (number.size() < digits) number.insert(0, digits - number.size(), '0');
        out += number;
        at = close;
    }
    return out;
}

bool has_page_field(const std::string& pattern) { return page_name(pattern, 0) != page_name(pattern, 1); }

// Puts a piece at (x, y) of the page, turned a quarter clockwise when asked, with its
// edge pixels repeated `extrude` times outward.
void put_piece(Bytes& page, int page_w, const Piece& p, int x, int y, bool rotated, int extrude) {
    const int w = rotated ? p.h : p.w, h = rotated ? p.w : p.h;
    const int left = x + extrude, top = y + extrude;
    for (int dy = 0; dy < h; ++dy) {
        std::uint8_t* row = page.data() + std::size_t(top + dy) * page_w + left;
        if (!rotated) {
            std::copy_n(p.pixels.data() + std::size_t(dy) * p.w, p.w, row);
        } else {
            // the sprite's top row is the right column: (sx, sy) goes to (h - 1 - sy, sx)
            for (int dx = 0; dx < w; ++dx) row[dx] = p.pixels[std::size_t(p.h - 1 - dx) * p.w + dy];
        }
        std::fill(row - extrude, row, row[0]);
        std::fill(row + w, row + w + extrude, row[w - 1]);
    }
    const std::size_t across = std::size_t(w) + 2 * extrude;
    for (int e = 0; e < extrude; ++e) {
        const std::uint8_t* first = page.data() + std::size_t(top) * page_w + x;
        const std::uint8_t* last = page.data() + std::size_t(top + h - 1) * page_w + x;
        std::copy_n(first, across, page.data() + std::size_t(y + e) * page_w + x);
        std::copy_n(last, across, page.data() + std::size_t(top + h + e) * page_w + x);
    }
}

// The run's transparent index when the line gives none; the atlas's names checked
// before any sprite is read.
PackOptions settled(const CutRun& run, const PackOptions& given) {
    PackOptions o = given;
    if (o.transparent < 0) o.transparent = run.transparent >= 0 ? run.transparent : 0;
    const OutputKind kind = output_kind(o.out);
    if (kind == OutputKind::sprite || kind == OutputKind::raw) {
        throw Failure(o.out, "an atlas is a .png, .pcx, .bmp or .gif", EXIT_USAGE);
    }
    page_name(o.out, 0);
    if (!o.atlas.data.empty() && o.atlas.data != "-") page_name(o.atlas.data, 0);
    return o;
}

// The sprite files, then the pictures of the --from lines and cut lists.
std::vector<Sprite> gathered(CutRun& run, const PackOptions& o, const Palette* palette) {
    ReadOptions read;
    read.palette = palette;
    std::vector<Sprite> sprites;
    for (const std::string& path : o.sprites) sprites.push_back({path, read_picture(run, path, read)});
    from_lines(run, o, read, sprites);
    if (sprites.empty()) throw Failure("pack", "no sprites: the commands given write no pictures");
    if (sprites.size() > run.limits.outputs) {
        throw Failure("pack", "would pack more than " + std::to_string(run.limits.outputs) +
                                  " sprites; --max-outputs raises the limit");
    }
    return sprites;
}

struct AtlasPalette {
    Palette colours;
    std::string name;  // the --palette file, or the sprite it is taken from
};

// One palette for all: the given one, or the first sprite's.
AtlasPalette atlas_palette(const PackOptions& o, const std::vector<Sprite>& sprites, std::optional<Palette> given) {
    std::string name = o.palette;
    std::map<std::string, std::size_t> named;
    for (const Sprite& s : sprites) {
        if (!named.emplace(s.name, named.size()).second) {
            throw Failure(s.name, "given twice; each sprite's name is its frame's");
        }
        if (s.picture->pixels.empty()) throw Failure(s.name, "an empty sprite has no pixels to pack");
        if (!given && s.picture->has_palette) {
            given = s.picture->palette;
            name = s.name;
        }
    }
    if (!given) throw Failure(o.out, "the sprites have no palette (sprite files); give --palette FILE");
    return {*given, name};
}

// The sprite's kept box (all of it without --trim), in the atlas's palette.
Piece piece_of(const Sprite& s, const PackOptions& o, const AtlasPalette& palette) {
    const Picture& pic = *s.picture;
    Piece p;
    const Region whole{0, 0, pic.width, pic.height};
    const Region kept = o.atlas.trim ? trimmed_box(pic, whole, o.transparent) : whole;
    p.w = kept.w, p.h = kept.h;
    p.source_x = kept.left, p.source_y = kept.top, p.source_w = pic.width, p.source_h = pic.height;
    p.pixels.resize(std::size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y) {
        std::copy_n(pic.pixels.data() + std::size_t(kept.top + y) * pic.width + kept.left, p.w,
                    p.pixels.data() + std::size_t(y) * p.w);
    }
    if (pic.has_palette && pic.palette.rgb != palette.colours.rgb) {
        if (o.palette.empty()) {
            throw Failure(s.name, "its palette is not the one of " + palette.name +
                                      "; give --palette FILE to map its colours");
        }
        p.pixels = mapped(s, p.pixels, palette.colours, o.palette, o.transparent);
    }
    return p;
}

// --dedupe: a piece of the same size and pixels as an earlier one shares its place.
void share_alike(std::vector<Piece>& pieces) {
    std::map<std::pair<std::pair<int, int>, std::size_t>, std::vector<int>> alike;  // size and hash: pieces
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Piece& p = pieces[k];
        std::size_t hash = 1469598103934665603ull;
        for (const std::uint8_t b : p.pixels) hash = (hash ^ b) * 1099511628211ull;
        std::vector<int>& same = alike[{{p.w, p.h}, hash}];
        for (const int other : same) {
            if (pieces[other].pixels == p.pixels) {
                p.same_as = other;
                break;
            }
        }
        if (p.same_as < 0) same.push_back(static_cast<int>(k));
    }
}

// Everything the pages are written from.
struct Packing {
    PackOptions o;
    std::vector<Sprite> sprites;
    AtlasPalette palette;
    std::vector<Piece> pieces;  // one a sprite
    PackPages packed;
    std::vector<int> box_of;  // each piece's place in packed, an alias's its original's
};

// A box for each piece that is not another's alias, placed on pages.
void place(Packing& p) {
    const PackOptions& o = p.o;
    std::vector<PackBox> boxes;
    std::vector<std::size_t> piece_at;  // each box's piece
    p.box_of.assign(p.pieces.size(), -1);
    const int around = 2 * o.extrude + o.padding;
    for (std::size_t k = 0; k < p.pieces.size(); ++k) {
        if (p.pieces[k].same_as >= 0) {
            p.box_of[k] = p.box_of[p.pieces[k].same_as];
            continue;
        }
        p.box_of[k] = static_cast<int>(boxes.size());
        boxes.push_back({p.pieces[k].w + around, p.pieces[k].h + around});
        piece_at.push_back(k);
    }
    PackLimits limits;
    limits.max_w = o.max_w, limits.max_h = o.max_h;
    limits.padding = o.padding;
    limits.rotation = o.rotation;
    limits.power_of_two = o.power_of_two;
    int too_large = -1;
    p.packed = pack_boxes(boxes, limits, too_large);
    if (too_large >= 0) {
        const Piece& piece = p.pieces[piece_at[too_large]];
        throw Failure(p.sprites[piece_at[too_large]].name,
                      std::to_string(piece.w) + "x" + std::to_string(piece.h) +
                          " with its extrusion does not fit a page of " + std::to_string(o.max_w) + "x" +
                          std::to_string(o.max_h) + "; --max-size raises it");
    }
}

// More than one page needs {page} in every name written, and no tags.
void check_pages(const PackOptions& o, int pages) {
    if (pages > 1 && !has_page_field(o.out)) {
        throw Failure(o.out, "the sprites need " + std::to_string(pages) + " pages of at most " +
                                 std::to_string(o.max_w) + "x" + std::to_string(o.max_h) +
                                 ": put {page} in the atlas's name");
    }
    if (pages > 1 && !o.atlas.data.empty() && (o.atlas.data == "-" || !has_page_field(o.atlas.data))) {
        throw Failure(o.atlas.data, "the sprites need " + std::to_string(pages) +
                                        " pages: put {page} in the data's name too");
    }
    if (pages > 1 && !o.atlas.tags.empty() && !o.atlas.data.empty()) {
        throw Failure("--tags", "tags take the frames of one page only");
    }
}

// --animate: the frames in the atlas's palette, each in its whole sprite.
void plan_animated(CutRun& run, const Packing& p) {
    std::vector<AnimatedFrame> animated;
    for (const Piece& piece : p.pieces) {
        auto frame = std::make_shared<Picture>();
        frame->width = piece.w, frame->height = piece.h;
        frame->pixels = piece.pixels;
        frame->has_palette = true;
        frame->palette = p.palette.colours;
        animated.push_back({std::move(frame), Region{0, 0, piece.w, piece.h}, piece.source_x, piece.source_y,
                            piece.source_w, piece.source_h});
    }
    plan_animation(run, "pack", p.o.atlas, animated,
                   tags_in(p.o.atlas.tags, {0}, static_cast<int>(p.pieces.size())), p.o.transparent,
                   p.o.transparent);
}

// The page's data, printed or beside the atlas.
void plan_page_data(CutRun& run, const PackOptions& o, int page, const std::string& name, PackPages::Size size,
                    std::vector<AtlasFrame> frames) {
    AtlasData data;
    const std::string data_name = o.atlas.data == "-" ? "-" : page_name(o.atlas.data, page);
    data.source = name;
    // printed data names the image from the run's folder
    data.image = image_from(resolve_path(run, data_name), resolve_path(run, name));
    data.width = size.w;
    data.height = size.h;
    data.tags = tags_in(o.atlas.tags, {0}, static_cast<int>(frames.size()));
    data.frames = std::move(frames);
    data.pivot = o.atlas.pivot;
    data.duration = o.atlas.duration;
    const std::string text = atlas_text(data, data_format_named(o.atlas.format));
    if (data_name == "-") {
        plan_printing(run, text);
    } else {
        plan_output(run, data_name, Bytes(text.begin(), text.end()));
    }
}

// One page of the atlas, its pieces drawn, and its data when asked.
void plan_page(CutRun& run, const Packing& p, int page) {
    const PackOptions& o = p.o;
    const PackPages::Size size = p.packed.pages[page];
    const std::string name = page_name(o.out, page);
    check_room(run, "pack", 1, std::uint64_t(size.w) * size.h);
    Picture atlas;
    atlas.width = size.w;
    atlas.height = size.h;
    atlas.has_palette = true;
    atlas.palette = p.palette.colours;
    atlas.pixels.assign(std::size_t(size.w) * size.h, static_cast<std::uint8_t>(o.transparent));
    std::vector<AtlasFrame> frames;
    for (std::size_t k = 0; k < p.pieces.size(); ++k) {
        const PackPlace& at = p.packed.places[p.box_of[k]];
        if (at.page != page) continue;
        const Piece& piece = p.pieces[k];
        if (piece.same_as < 0) put_piece(atlas.pixels, size.w, piece, at.x, at.y, at.rotated, o.extrude);
        AtlasFrame f;
        f.name = p.sprites[k].name;
        f.x = at.x + o.extrude, f.y = at.y + o.extrude, f.w = piece.w, f.h = piece.h;
        f.rotated = at.rotated;
        f.trimmed = o.atlas.trim;
        f.source_x = piece.source_x, f.source_y = piece.source_y;
        f.source_w = piece.source_w, f.source_h = piece.source_h;
        frames.push_back(f);
    }
    const OutputKind kind = output_kind(o.out);
    EncodeOptions encode;
    encode.transparent = kind == OutputKind::png || kind == OutputKind::gif ? o.transparent : -1;
    plan_output(run, name, encode_picture(name, atlas, encode), std::uint64_t(size.w) * size.h);
    if (!o.atlas.data.empty()) plan_page_data(run, o, page, name, size, std::move(frames));
}
}  // namespace

void pack_command(CutRun& run, const PackOptions& given) {
    Packing p;
    p.o = settled(run, given);
    std::optional<Palette> palette;
    if (!p.o.palette.empty()) palette = read_palette_file(run, p.o.palette);
    p.sprites = gathered(run, p.o, palette ? &*palette : nullptr);
    p.palette = atlas_palette(p.o, p.sprites, std::move(palette));
    for (const Sprite& s : p.sprites) p.pieces.push_back(piece_of(s, p.o, p.palette));
    if (p.o.dedupe) share_alike(p.pieces);
    place(p);
    const int pages = static_cast<int>(p.packed.pages.size());
    check_pages(p.o, pages);
    if (!p.o.atlas.animate.empty()) plan_animated(run, p);
    for (int page = 0; page < pages; ++page) plan_page(run, p, page);
}
