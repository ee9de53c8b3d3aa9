#include "cut/slice.h"

#include <memory>

#include "cut/cut_run.h"
#include "cut/encode_output.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/json_text.h"
#include "cut/output_check.h"
#include "cut/pattern.h"
#include "formats/sprite.h"

namespace {
std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A frame's name split for the pattern: {name} is the name without its ending, which
// may hold folders ("walk/01.png" gives "walk/01" and ".png"). The name comes from
// the data, so a part of it that is empty, "." or ".." (or dots alone, once the
// ending is gone) could lead the output out of its folder, and is refused.
struct SplitName {
    std::string stem, ending;
};

SplitName split_name(const std::string& file, const std::string& what, const std::string& given, bool has_ending) {
    std::string name = given;
    for (char& c : name) c = c == '\\' ? '/' : c;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    SplitName out{name, ""};
    if (has_ending && dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        out.stem = name.substr(0, dot);
        out.ending = name.substr(dot);
    }
    for (std::size_t at = 0; at <= out.stem.size();) {
        std::size_t end = out.stem.find('/', at);
        if (end == std::string::npos) end = out.stem.size();
        const std::string part = out.stem.substr(at, end - at);
        bool unsafe = part.find_first_not_of('.') == std::string::npos;
        for (const unsigned char c : part) unsafe = unsafe || c < 0x20;
        if (unsafe) {
            throw Failure(file, what + " " + json_string(given) +
                                    ": its name is no file name inside the output's folder (an empty, \".\" or \"..\" "
                                    "part, or a control character)");
        }
        at = end + 1;
    }
    return out;
}

// Where the output goes: the pattern's ending gives its kind, else the name's own. A
// slice's name is taken whole, and its frame's name gives its ending.
std::string output_for(const std::string& file, const std::string& pattern, const std::string& what,
                       const std::string& name, const PatternFields& base, const std::string& frame_name = "") {
    SplitName split = split_name(file, what, name, frame_name.empty());
    if (!frame_name.empty()) split.ending = split_name(file, "frame", frame_name, true).ending;
    PatternFields fields = base;
    fields.name = split.stem;
    std::string out = expand_pattern(pattern, fields);
    if (!ending_of(pattern).empty()) {
        output_kind(out);
        return out;
    }
    const std::string whose = frame_name.empty() ? "its" : "its frame's";
    if (split.ending.empty()) {
        throw Failure(file, what + " " + json_string(name) + ": " + whose +
                                " name has no ending; give the pattern an output's, as .png");
    }
    out += split.ending;
    try {
        output_kind(out);
    } catch (const Failure&) {
        throw Failure(file, what + " " + json_string(name) + ": " + whose + " name ends in " + split.ending +
                                ", which is no kind of output; give the pattern an output's ending, as .png");
    }
    return out;
}

// The stored pixels of a frame must lie on the sheet, and its whole sprite be no
// larger than a picture the cutter reads: a small file may claim a huge sprite.
void check_on_sheet(const std::string& file, const FrameIn& f, const Picture& sheet) {
    if (f.source_w > LARGEST_SIDE || f.source_h > LARGEST_SIDE ||
        std::uint64_t(f.source_w) * std::uint64_t(f.source_h) > LARGEST_PIXELS) {
        throw Failure(file, "frame " + json_string(f.name) + ": its sprite of " + size_text(f.source_w, f.source_h) +
                                " is past the 16384 pixels a side the cutter takes");
    }
    const int w = f.rotated ? f.h : f.w;
    const int h = f.rotated ? f.w : f.h;
    if (f.x + w > sheet.width || f.y + h > sheet.height) {
        throw Failure(file, "frame " + json_string(f.name) + ": its pixels, " + size_text(w, h) + " at " +
                                std::to_string(f.x) + "," + std::to_string(f.y) + ", reach past the sheet's " +
                                size_text(sheet.width, sheet.height));
    }
}

// The frame upright, and, unless `keep_trim`, put back where it stood in its whole
// sprite, the rest `fill`; then the box `part` of that, when given.
struct Piece {
    FrameIn frame;
    bool keep_trim = false;
    int fill = 0;
    bool has_part = false;
    int part_x = 0, part_y = 0, part_w = 0, part_h = 0;

    int width() const { return has_part ? part_w : keep_trim ? frame.w : frame.source_w; }
    int height() const { return has_part ? part_h : keep_trim ? frame.h : frame.source_h; }

    Picture cut(const Picture& sheet) const {
        Picture p;
        p.has_palette = sheet.has_palette;
        p.palette = sheet.palette;
        p.width = width();
        p.height = height();
        p.pixels.assign(std::size_t(p.width) * p.height, static_cast<std::uint8_t>(fill));
        // the frame's pixels stand at (left, top) of the whole sprite; the output
        // starts at (from_x, from_y) of it
        const int left = keep_trim ? 0 : frame.source_x;
        const int top = keep_trim ? 0 : frame.source_y;
        const int from_x = has_part ? part_x : 0;
        const int from_y = has_part ? part_y : 0;
        for (int y = 0; y < frame.h; ++y) {
            const int out_y = top + y - from_y;
            if (out_y < 0 || out_y >= p.height) continue;
            for (int x = 0; x < frame.w; ++x) {
                const int out_x = left + x - from_x;
                if (out_x < 0 || out_x >= p.width) continue;
                // turned a quarter clockwise, the sprite's (x, y) is stored at (h-1-y, x)
                const int sx = frame.rotated ? frame.x + frame.h - 1 - y : frame.x + x;
                const int sy = frame.rotated ? frame.y + x : frame.y + y;
                p.pixels[std::size_t(out_y) * p.width + out_x] = sheet.pixels[std::size_t(sy) * sheet.width + sx];
            }
        }
        return p;
    }
};

void plan_piece(CutRun& run, const std::shared_ptr<const Picture>& sheet, const Piece& piece, const std::string& out,
                int transparent) {
    const std::uint64_t pixels = std::uint64_t(piece.width()) * piece.height();
    const std::uint64_t counted = pixels + (output_kind(out) == OutputKind::sprite ? SPRITE_SIZE_BYTES : 0);
    check_room(run, "slice", 1, counted);
    const auto w = static_cast<std::int16_t>(piece.width());
    const auto h = static_cast<std::int16_t>(piece.height());
    check_encodable(out, piece.width(), piece.height(), sheet->has_palette, w, h);
    EncodeOptions options;
    options.transparent = transparent;
    plan_output_later(run, out, [sheet, piece, out, options, w, h] {
        return encode_picture(out, piece.cut(*sheet), options, w, h);
    }, counted);
}
}  // namespace

void slice_frames(CutRun& run, const SliceOptions& o, const AtlasIn& atlas) {
    const std::shared_ptr<const Picture> sheet = load_source(run, o.source);
    const std::string& file = o.data;
    if (atlas.width >= 0 && (atlas.width != sheet->width || atlas.height != sheet->height)) {
        warn(run.strict, file, "its meta.size is " + size_text(atlas.width, atlas.height) + ", the sheet " +
                                   o.source.path + " is " + size_text(sheet->width, sheet->height));
    }
    const int transparent = o.source.transparent >= 0 ? o.source.transparent : run.transparent;
    const int fill = transparent >= 0 ? transparent : 0;
    // every frame is checked before any is planned, so a fault names the first bad frame
    for (const FrameIn& f : atlas.frames) check_on_sheet(file, f, *sheet);
    std::vector<std::string> outs;
    int number = 0;
    for (const FrameIn& f : atlas.frames) {
        const PatternFields fields{"", number++, 0, 0, f.x, f.y, o.keep_trim ? f.w : f.source_w,
                                   o.keep_trim ? f.h : f.source_h};
        outs.push_back(output_for(file, o.pattern, "frame", f.name, fields));
    }
    // the names come from the data: none may write over the sheet or the data
    const std::string sheet_key = file_key(run.checks, resolve_path(run, o.source.path));
    const std::string data_key =
        file_key(run.checks, o.data_resolved.empty() ? resolve_path(run, file) : o.data_resolved);
    const auto check_not_input = [&](const std::string& what, const std::string& name, const std::string& out) {
        const std::string key = file_key(run.checks, resolve_path(run, out));
        if (key == sheet_key || key == data_key) {
            throw Failure(file, what + " " + json_string(name) + ": its output " + out + " is the " +
                                    (key == sheet_key ? "sheet" : "data") + " it is cut by");
        }
    };
    for (std::size_t k = 0; k < outs.size(); ++k) check_not_input("frame", atlas.frames[k].name, outs[k]);
    std::vector<std::pair<Piece, std::string>> slices;
    for (const SliceIn& s : atlas.slices) {
        for (const SliceKeyIn& key : s.keys) {
            // a slice that moves has an output for each of its keys
            const std::string name = s.keys.size() == 1 ? s.name : s.name + "_" + std::to_string(key.frame);
            Piece piece{atlas.frames[key.frame], false, fill, true, key.x, key.y, key.w, key.h};
            const PatternFields fields{"", number++, 0, 0, key.x, key.y, key.w, key.h};
            slices.emplace_back(piece, output_for(file, o.pattern, "slice", name, fields, piece.frame.name));
            check_not_input("slice", name, slices.back().second);
        }
    }
    for (std::size_t k = 0; k < atlas.frames.size(); ++k) {
        const FrameIn& in = atlas.frames[k];
        plan_piece(run, sheet, Piece{in, o.keep_trim, fill}, outs[k], transparent);
        AtlasFrame f;
        f.name = outs[k];
        f.x = in.x, f.y = in.y, f.w = in.w, f.h = in.h;
        f.rotated = in.rotated;
        f.trimmed = in.trimmed && !o.keep_trim;
        f.source_x = o.keep_trim ? 0 : in.source_x, f.source_y = o.keep_trim ? 0 : in.source_y;
        f.source_w = o.keep_trim ? in.w : in.source_w, f.source_h = o.keep_trim ? in.h : in.source_h;
        f.pivot = in.pivot;
        list_frame(run, o.source.path, *sheet, std::move(f));
    }
    for (const auto& [piece, out] : slices) plan_piece(run, sheet, piece, out, transparent);
}

void slice_command(CutRun& run, const SliceOptions& o) {
    const AtlasIn atlas = read_atlas(o.data, read_input(run, o.data));
    slice_frames(run, o, atlas);
}
