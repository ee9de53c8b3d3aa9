/*
 * Carries out the commands that cut, convert, slice, detect, trim and take palettes from pictures.
 * Each picture command reads its source through `load`, works out one or more regions, and adds
 * outputs to the plan in `run`; nothing here writes a file itself. `plan_region` is the shared
 * path for one region, and `plan_pieces` calls it for each box that the grid and detect commands
 * find, adding the JSON, sheet data and animation. Room and encodability are checked before pixels
 * are cut. An output is either encoded at once or planned as a function that shares ownership of
 * the picture until it runs.
 */
#include "cut/commands.h"

#include <algorithm>
#include <cstdio>

#include "cut/animation.h"
#include "cut/cut_run.h"
#include "cut/detect.h"
#include "cut/encode_output.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/json_text.h"
#include "cut/listed_frames.h"
#include "cut/palette_files.h"
#include "cut/pattern.h"
#include "cut/read_picture.h"
#include "cut/trim_box.h"
#include "formats/cutout.h"
#include "formats/png/png_write.h"
#include "formats/sprite.h"

namespace {
// `load` fills `shared` before handing this out; `picture()` dereferences it without a test, so it
// must not be called on a default-made one.
struct Loaded {
    std::shared_ptr<const Picture> shared;
    std::optional<Palette> palette;  // from --palette
    const Picture& picture() const { return *shared; }
};

Loaded load(CutRun& run, const Source& source) {
    Loaded l;
    if (!source.palette.empty()) l.palette = read_palette_file(run, source.palette);
    ReadOptions options;
    options.frame = source.frame;
    // This points into `l`, so the palette file has to be read before this line and must stay in
    // place during the read.
    options.palette = l.palette ? &*l.palette : nullptr;
    options.frame_index = source.frame_index;
    options.all_frames = source.all_frames;
    l.shared = read_picture(run, source.path, options);
    // --palette recolours an indexed picture; its indices stay as they are
    if (l.palette && (!l.shared->has_palette || l.shared->palette.rgb != l.palette->rgb ||
                      l.shared->palette.entries != l.palette->entries)) {
        // The picture is shared and const, so the new colours go into a copy and other holders
        // keep theirs. The copy doubles the pixels for a moment, so running out of memory is
        // reported against the source's path.
        try {
            auto recoloured = std::make_shared<Picture>(*l.shared);
            recoloured->has_palette = true;
            recoloured->palette = *l.palette;
            l.shared = std::move(recoloured);
        } catch (const std::bad_alloc&) {
            throw Failure(source.path, "not enough memory to read it");
        }
    }
    return l;
}

// The pixels of a region, 0 where it lies off the picture, as the editor saves.
Picture cut_region(const Picture& from, const Region& r) {
    Picture p;
    p.has_palette = from.has_palette;
    p.palette = from.palette;
    const auto w = static_cast<std::int16_t>(r.w);
    const auto h = static_cast<std::int16_t>(r.h);
    p.pixels.resize(cutout_bytes(w, h));
    // An empty region returns before the size is set, which is why `region_bytes` passes `w` and
    // `h` to the encoder separately.
    if (p.pixels.empty()) return p;
    p.width = r.w;
    p.height = r.h;
    cut_box(from.pixels.data(), from.width, from.height, r.left, r.top, w, h, p.pixels.data());
    return p;
}

// A sprite or raw output is cut straight into its bytes: a box of a gigabyte is held once.
Bytes region_bytes(const Picture& from, const Region& r, const std::string& out, const EncodeOptions& options) {
    const auto w = static_cast<std::int16_t>(r.w);
    const auto h = static_cast<std::int16_t>(r.h);
    const std::uint32_t pixels = cutout_bytes(w, h);
    const OutputKind kind = output_kind(out);
    if (kind == OutputKind::sprite || kind == OutputKind::raw) {
        // A sprite's bytes are its size header followed by the pixels, so the cut starts at
        // `head`; raw output has no header and starts at 0. The buffer starts zeroed, and an empty
        // box leaves just the header or nothing.
        const std::size_t head = kind == OutputKind::sprite ? SPRITE_SIZE_BYTES : 0;
        Bytes bytes(head + pixels);
        if (kind == OutputKind::sprite) put_sprite_size(w, h, bytes.data());
        if (pixels > 0) cut_box(from.pixels.data(), from.width, from.height, r.left, r.top, w, h, bytes.data() + head);
        return bytes;
    }
    return encode_picture(out, cut_region(from, r), options, w, h);
}

// The bytes a plan counts for an output of `pixels`: a sprite's its header too.
std::uint64_t counted_bytes(const std::string& out, std::uint64_t pixels) {
    return pixels + (output_kind(out) == OutputKind::sprite ? SPRITE_SIZE_BYTES : 0);
}

// A command whose outputs hold as many pixels as its picture, or more, plans boxes
// and keeps the picture until they are written; a few small cuts are made at once,
// so that the picture need not be held.
bool hold_picture(const Picture& from, std::uint64_t pixels) { return pixels >= from.pixels.size(); }

// Plans one region as one output. `check_room` and `check_encodable` run before any pixel is cut
// or output added, so a refused region leaves the plan as it was. `later` only moves the moment of
// encoding: both branches call `region_bytes` with the same arguments and count the same bytes.
void plan_region(CutRun& run, const char* command, const Source& source, const std::shared_ptr<const Picture>& from,
                 const Region& r, const std::string& out, bool later) {
    const auto w = static_cast<std::int16_t>(r.w);
    const auto h = static_cast<std::int16_t>(r.h);
    const std::uint32_t pixels = cutout_bytes(w, h);
    const std::uint64_t counted = counted_bytes(out, pixels);
    check_room(run, command, 1, counted);
    // A region with no pixels is checked as 0 by 0, even if one of its sides is not zero; `w` and
    // `h` still carry the size as given.
    check_encodable(out, pixels > 0 ? r.w : 0, pixels > 0 ? r.h : 0, from->has_palette, w, h);
    EncodeOptions options;
    // A negative index means none was set; the source's own setting goes before the run's.
    options.transparent = source.transparent >= 0 ? source.transparent : run.transparent;
    if (later) {
        // Everything is captured by value, because the references are gone by the time this runs.
        // The copied `shared_ptr` keeps the picture alive until then.
        plan_output_later(run, out, [from, r, out, options] { return region_bytes(*from, r, out, options); }, counted);
    } else {
        plan_output(run, out, region_bytes(*from, r, out, options), counted);
    }
}

// Uses the same 16-bit sizes as `plan_region`, so the total that decides on holding the picture
// agrees with what is later cut.
std::uint64_t box_pixels(const Region& r) {
    return cutout_bytes(static_cast<std::int16_t>(r.w), static_cast<std::int16_t>(r.h));
}

// Looks only at the part of the region on the picture: left -2 and width 5 tests columns 0 to 2. A
// region wholly off the picture has nothing to test and counts as background.
bool all_background(const Picture& from, const Region& r, int background) {
    for (int y = std::max(r.top, 0); y < std::min(r.top + r.h, from.height); ++y) {
        const std::uint8_t* row = from.pixels.data() + std::size_t(y) * from.width;
        for (int x = std::max(r.left, 0); x < std::min(r.left + r.w, from.width); ++x) {
            if (row[x] != background) return false;
        }
    }
    return true;
}

// An empty `json` path means that no list was asked for.
void plan_json(CutRun& run, const std::string& json, const std::string& source, const std::vector<CutRecord>& cuts) {
    if (!json.empty()) plan_text(run, json, cuts_json(source, cuts));
}

// The data's frames point into the sheet itself.
void plan_sheet_data(CutRun& run, const Source& source, const Picture& from, const AtlasOptions& atlas,
                     std::vector<AtlasFrame> frames, const std::vector<int>& row_starts) {
    if (atlas.data.empty()) return;
    AtlasData data;
    data.source = source.path;
    data.image = image_from(resolve_path(run, atlas.data), resolve_path(run, source.path));
    data.width = from.width;
    data.height = from.height;
    // The tags need the number of frames, so this must come before `frames` is moved away on the
    // next line.
    data.tags = tags_in(atlas.tags, row_starts, static_cast<int>(frames.size()));
    data.frames = std::move(frames);
    data.pivot = atlas.pivot;
    data.duration = atlas.duration;
    plan_text(run, atlas.data, atlas_text(data, data_format_named(atlas.format)));
}

// One cut per region; the names come from the pattern, and two alike are an error
// before anything is written. With --trim each cut is its sprite's pixels only.
void plan_pieces(CutRun& run, const char* command, const Source& source, const std::shared_ptr<const Picture>& from,
                 const std::vector<FoundBox>& boxes, const std::vector<int>& numbers, const std::string& pattern,
                 const std::string& json, const AtlasOptions& atlas, const IndexSet& trim_background) {
    // `boxes`, `numbers` and `cuts` run in step by index, so `numbers` must be as long as `boxes`.
    // All regions are worked out first because their total decides for every piece whether the
    // picture is held.
    std::vector<Region> cuts;
    std::uint64_t pixels = 0;
    for (const FoundBox& b : boxes) {
        const Region cell{b.x, b.y, b.w, b.h};
        cuts.push_back(atlas.trim ? trimmed_box(*from, cell, trim_background) : cell);
        pixels += box_pixels(cuts.back());
    }
    // Four cells of 32 by 32 from a 64 by 64 picture total 4096 pixels, as many as the picture, so
    // they are cut later. Three of them total 3072 and are cut at once.
    const bool later = hold_picture(*from, pixels);
    // room for the plan's new outputs at once, not by doubling past them
    std::vector<Plan::Output>& planned = run.plan.outputs;
    if (!pattern.empty() && planned.capacity() < planned.size() + boxes.size()) {
        // Taking at least twice the old capacity keeps a long run of small commands from
        // reallocating at each one. With 90 outputs, capacity 100 and 20 boxes, 110 are needed and
        // 200 are reserved.
        planned.reserve(std::max(planned.size() + boxes.size(), 2 * planned.capacity()));
    }
    std::vector<CutRecord> records;
    std::vector<AtlasFrame> frames;
    std::vector<int> row_starts;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const FoundBox& b = boxes[k];
        const Region& r = cuts[k];
        // The number comes from the caller and not from `k`, since a grid that skips cells leaves
        // gaps in its numbering.
        PatternFields fields{base_name(source.path), numbers[k], b.row, b.col, b.x, b.y, b.w, b.h};
        // with only the data asked for, the frames are named after the sheet
        const std::string out = expand_pattern(pattern.empty() ? "{name}_{i}" : pattern, fields);
        if (!pattern.empty()) plan_region(run, command, source, from, r, out, later);
        // the lists of the JSON and the data are held only when asked for
        if (!json.empty()) records.push_back({out, r.left, r.top, r.w, r.h, true, b.row, b.col});
        // Notes the first frame of each row, which relies on boxes of one row standing together.
        // Rows 0, 0, 1, 1, 1 give starts 0 and 2; a row with no boxes gets no start.
        if (k == 0 || b.row != boxes[k - 1].row) row_starts.push_back(static_cast<int>(k));
        // A listed run needs the frame too, even when no data file was named.
        if (atlas.data.empty() && !run.listed) continue;
        AtlasFrame f;
        f.name = out;
        f.x = r.left, f.y = r.top, f.w = r.w, f.h = r.h;
        f.trimmed = atlas.trim;
        // The trimmed box's place inside its cell: a cell at 32, 0 trimmed to 35, 4 gives 3, 4.
        // Without --trim both are 0.
        f.source_x = r.left - b.x, f.source_y = r.top - b.y;
        f.source_w = b.w, f.source_h = b.h;
        f.has_place = true, f.row = b.row, f.col = b.col;
        // Only the listed copy carries the pivot; the sheet's own data holds it once for all
        // frames, in `AtlasData`.
        AtlasFrame listed = f;
        listed.pivot = atlas.pivot;
        list_frame(run, source.path, *from, std::move(listed));
        frames.push_back(f);
    }
    plan_json(run, json, source.path, records);
    const int count = static_cast<int>(boxes.size());
    plan_sheet_data(run, source, *from, atlas, std::move(frames), row_starts);
    if (atlas.animate.empty()) return;
    std::vector<AnimatedFrame> animated;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const FoundBox& b = boxes[k];
        // The offsets and the full cell size go along with the cut, so a trimmed frame can be put
        // back in its place within the cell.
        animated.push_back({from, cuts[k], cuts[k].left - b.x, cuts[k].top - b.y, b.w, b.h});
    }
    // around each frame, the transparent index, else the background
    const int transparent = source.transparent >= 0 ? source.transparent : run.transparent;
    int fill = transparent;
    // The loop does not run when a transparent index is set. Otherwise it stops at the lowest
    // index in the set, so 5 and 9 give 5. An empty set leaves -1, which the call below raises to
    // 0, while `transparent` itself is passed on even when negative.
    for (int i = 0; i < 256 && fill < 0; ++i) {
        if (trim_background.is[static_cast<std::size_t>(i)]) fill = i;
    }
    plan_animation(run, command, atlas, animated, tags_in(atlas.tags, row_starts, count), std::max(fill, 0), transparent);
}

// Counts the cells that start inside `length`. For length 100, cell 32 and no gap the starts are
// 0, 32, 64 and 96, so 4 cells; with `whole_only` the last would end at 128 and the count is 3.
// `cell + gap` must be above 0, or the start never moves on and the loop does not end.
int cells_along(int length, int offset, int cell, int gap, bool whole_only) {
    int n = 0;
    while (true) {
        const long long start = offset + static_cast<long long>(n) * (cell + gap);
        if (start >= length || (whole_only && start + cell > length)) return n;
        ++n;
    }
}

// --count: the cell size that divides the picture evenly, or an error.
int even_cell(const std::string& what, int length, int offset, int gap, int count) {
    // There is one gap fewer than there are cells. Length 100, offset 2, gap 2 and 4 cells leave
    // 100 - 2 - 6 = 92 pixels, so each cell is 23. Testing `room < count` also refuses zero or
    // negative room, which could otherwise pass the remainder test.
    const int room = length - offset - (count - 1) * gap;
    if (room < count || room % count != 0) {
        throw Failure("--count", std::to_string(length) + " pixels of " + what + " do not divide into " +
                                     std::to_string(count) + " cells");
    }
    return room / count;
}

std::string hex6(const std::uint8_t* rgb) {
    // Six digits and the closing zero take 7 of the 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}
}  // namespace

// Gives the picture with any --palette already applied to it; the separate palette is dropped.
std::shared_ptr<const Picture> load_source(CutRun& run, const Source& source) { return load(run, source).shared; }

// Both ends are counted and start from 1: x1 = 11 and x2 = 26 give left 10 and width 16.
Region region_from_status_line(int x1, int y1, int x2, int y2) {
    // the status line shows cursor_x, cursor_y and cursor + box size - 1
    return Region{x1 - 1, y1 - 1, x2 - x1 + 1, y2 - y1 + 1};
}

void cut_command(CutRun& run, const CutOptions& o) {
    // The result is not used; the call stands here so that a name it refuses stops the command
    // before the picture is read.
    output_kind(o.out);
    const Loaded l = load(run, o.source);
    plan_region(run, "cut", o.source, l.shared, o.region, o.out, hold_picture(l.picture(), box_pixels(o.region)));
    AtlasFrame f;
    f.name = o.out;
    // Nothing is trimmed from a plain cut, so the frame's size and its source size are the same.
    f.x = o.region.left, f.y = o.region.top, f.w = f.source_w = o.region.w, f.h = f.source_h = o.region.h;
    f.pivot = o.pivot;
    list_frame(run, o.source.path, l.picture(), std::move(f));
}

void convert_command(CutRun& run, const Source& source, const std::string& out) {
    output_kind(out);
    const Loaded l = load(run, source);
    const Picture& p = l.picture();
    // One side is widened to 64 bits before the multiplication, so the product cannot overflow an
    // `int`.
    const std::uint64_t counted = counted_bytes(out, std::uint64_t(p.width) * p.height);
    check_room(run, "convert", 1, counted);
    check_encodable(out, p.width, p.height, p.has_palette, static_cast<std::int16_t>(p.width),
                    static_cast<std::int16_t>(p.height));
    EncodeOptions options;
    options.transparent = source.transparent >= 0 ? source.transparent : run.transparent;
    // The whole picture is the output, so it is always encoded later. This copy of the pointer
    // keeps it alive after `l` is gone.
    const std::shared_ptr<const Picture> whole = l.shared;
    plan_output_later(run, out, [whole, out, options] { return encode_picture(out, *whole, options); }, counted);
}

void grid_command(CutRun& run, const GridOptions& o) {
    const Loaded l = load(run, o.source);
    const Picture& p = l.picture();
    int cell_w = o.cell_w;
    int cell_h = o.cell_h;
    // Columns and rows come as a pair: only `columns` is tested here, but `even_cell` divides by
    // each, so `rows` must be above 0 as well.
    if (o.columns > 0) {
        cell_w = even_cell("width", p.width, o.offset_x, o.gap_x, o.columns);
        cell_h = even_cell("height", p.height, o.offset_y, o.gap_y, o.rows);
    }
    // "drop" leaves out cells that run past the edge and "keep" shortens them below; any other
    // value pads them.
    const bool whole_only = o.partial == "drop";
    const int columns = cells_along(p.width, o.offset_x, cell_w, o.gap_x, whole_only);
    const int rows = cells_along(p.height, o.offset_y, cell_h, o.gap_y, whole_only);
    std::vector<FoundBox> boxes;
    std::vector<int> numbers;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            FoundBox b{o.offset_x + col * (cell_w + o.gap_x), o.offset_y + row * (cell_h + o.gap_y), cell_w, cell_h,
                       row, col};
            // keep: the cell as far as the picture goes; pad: whole, colour 0 beyond it
            if (o.partial == "keep") {
                // In a picture 100 wide, a cell of 32 that starts at 96 is cut down to 4.
                // `cells_along` only counts cells that start inside the picture, so at least one
                // pixel remains.
                b.w = std::min(b.w, p.width - b.x);
                b.h = std::min(b.h, p.height - b.y);
            }
            // skipped cells keep their numbers, so names keep their row and column
            if (o.skip_empty && all_background(p, Region{b.x, b.y, b.w, b.h}, o.background)) continue;
            // Checked as the list grows, so that too many cells stop the loop early. The bytes are
            // 0 here because `plan_region` counts them for each output.
            check_room(run, "grid", boxes.size() + 1, 0);
            boxes.push_back(b);
            // Counts across and then down, skipped cells included: with 4 columns, row 1 and
            // column 2 is number 6 whatever came before it.
            numbers.push_back(row * columns + col);
        }
    }
    // --trim takes the background of --skip-empty, else the transparent index
    const int trim_background = o.background_given || o.source.transparent < 0 ? o.background : o.source.transparent;
    plan_pieces(run, "grid", o.source, l.shared, boxes, numbers, o.pattern, o.json, o.atlas,
                IndexSet::of(trim_background));
}

void detect_command(CutRun& run, const DetectOptions& o) {
    const Loaded l = load(run, o.source);
    const Picture& p = l.picture();
    DetectRules rules;
    // framed cells are trimmed to what is not their commonest colour, unless told
    if (o.background.empty()) {
        // Runs only when no background was given: with a frame colour it takes the commonest index
        // besides that one, else it judges by the picture's border.
        rules.background = IndexSet::of(o.frame_colour >= 0 ? commonest_besides(p, o.frame_colour) : border_background(p));
    }
    // Adds nothing when the background was chosen above. Each index is used directly as a position
    // in the set, so it must already be within 0 to 255.
    for (const int index : o.background) rules.background.is[static_cast<std::size_t>(index)] = true;
    rules.connect = o.connect;
    rules.min_w = o.min_w;
    rules.min_h = o.min_h;
    rules.merge = o.merge;
    rules.frame_colour = o.frame_colour;
    rules.keep_contained = o.keep_contained;
    const IndexSet& background = rules.background;
    // the groups of pixels are held before --merge and --min take them down to outputs
    const std::size_t most_pieces = run.limits.outputs * std::size_t{10};
    const std::vector<FoundBox> boxes = find_sprites(p, rules, most_pieces);
    check_room(run, "detect", boxes.size(), 0);
    std::vector<int> numbers(boxes.size());
    // Detected pieces are numbered from 0 in the order they were found, without gaps.
    for (std::size_t k = 0; k < numbers.size(); ++k) numbers[k] = static_cast<int>(k);
    plan_pieces(run, "detect", o.source, l.shared, boxes, numbers, o.pattern, o.json, o.atlas, background);
}

void trim_command(CutRun& run, const TrimOptions& o) {
    output_kind(o.out);
    const Loaded l = load(run, o.source);
    const Picture& p = l.picture();
    // The edges start inside out, so the first pixel that is not background sets all four. If
    // there is none, `x1` stays -1, which marks the empty case. Pixels at 3, 2 and 7, 5 give left
    // 3, top 2, width 5 and height 4.
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (p.pixels[std::size_t(y) * p.width + x] == o.background) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // all background: an empty sprite, which only a .spr can hold
    const Region r = x1 < 0 ? Region{0, 0, 0, 0} : Region{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    plan_region(run, "trim", o.source, l.shared, r, o.out, hold_picture(p, box_pixels(r)));
    // The false flag and zeros stand for no row and column, which a single trimmed sprite does not
    // have.
    plan_json(run, o.json, o.source.path, {{o.out, r.left, r.top, r.w, r.h, false, 0, 0}});
    AtlasFrame f;
    f.name = o.out;
    // The source here is the whole picture, so the place on the sheet and the offset within the
    // source are the same numbers.
    f.x = f.source_x = r.left, f.y = f.source_y = r.top, f.w = r.w, f.h = r.h;
    f.trimmed = true;
    f.source_w = p.width, f.source_h = p.height;
    list_frame(run, o.source.path, p, std::move(f));
}

namespace {
Palette palette_of(CutRun& run, const Source& source) {
    // The file is tried as palette text first, and only if that yields nothing is it read as a
    // picture. In that second case --palette is applied by `load`, so even a source without
    // colours of its own can pass the test below.
    if (std::optional<Palette> text = read_palette_text(source.path, read_input(run, source.path))) return *text;
    const Loaded l = load(run, source);
    if (!l.picture().has_palette) throw Failure(source.path, "a sprite file has no palette");
    return l.picture().palette;
}
}  // namespace

void palette_command(CutRun& run, const PaletteOptions& o) {
    std::string format = o.format;
    // A --format that was given wins over the name's ending. Without one, an unknown ending is a
    // usage error before the source is read.
    if (format.empty()) {
        const std::string ending = ending_of(o.out);
        if (ending == ".pal") format = "jasc";
        if (ending == ".gpl") format = "gpl";
        if (ending == ".hex") format = "hex";
        if (ending == ".act") format = "act";
        if (ending == ".vga") format = "vga";
        if (ending == ".png") format = "png";
        if (ending == ".json") format = "json";
        if (format.empty()) {
            throw Failure(o.out, "give --format jasc, gpl, hex, act, vga, png or json for this name", EXIT_USAGE);
        }
    }
    // a palette file's own colours, or a picture's
    const Palette palette = palette_of(run, o.source);
    // Colour `i` stands at `i * 3` as red, green and blue. Every format below writes all 256
    // colours, 768 bytes, whatever number of entries the palette records.
    const std::uint8_t* rgb = palette.rgb.data();
    std::string text;
    if (format == "jasc") {
        text = "JASC-PAL\r\n0100\r\n256\r\n";
        for (int i = 0; i < 256; ++i) {
            text += std::to_string(rgb[i * 3]) + " " + std::to_string(rgb[i * 3 + 1]) + " " +
                    std::to_string(rgb[i * 3 + 2]) + "\r\n";
        }
    } else if (format == "gpl") {
        text = "GIMP Palette\nName: " + base_name(o.source.path) + "\nColumns: 16\n#\n";
        for (int i = 0; i < 256; ++i) {
            char line[48];
            std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], i);
            text += line;
        }
    } else if (format == "hex") {
        for (int i = 0; i < 256; ++i) text += hex6(rgb + i * 3) + "\n";
    } else if (format == "json") {
        text = "{\n  \"source\": " + json_string(o.source.path) + ",\n  \"colours\": [";
        // Indices 0, 8, 16 and so on start a new line, and the comma is left off after 255 because
        // JSON allows none at the end.
        for (int i = 0; i < 256; ++i) text += std::string(i % 8 == 0 ? "\n    " : " ") + "\"#" + hex6(rgb + i * 3) + "\"" + (i < 255 ? "," : "");
        text += "\n  ]\n}\n";
    } else if (format == "act") {
        plan_output(run, o.out, Bytes(rgb, rgb + 768));
        return;
    } else if (format == "vga") {
        // the 6-bit values the DAC takes, as the editor loads them
        Bytes vga(768);
        // Dropping the two low bits takes 0 to 255 down to 0 to 63: 255 becomes 63 and 128 becomes
        // 32.
        for (int i = 0; i < 768; ++i) vga[i] = static_cast<std::uint8_t>(rgb[i] >> 2);
        plan_output(run, o.out, vga);
        return;
    } else if (format == "png") {
        Bytes swatch(256);
        // Each pixel is its own index, so the 16 by 16 picture shows the palette in order: index
        // 26 is at row 1, column 10.
        for (int i = 0; i < 256; ++i) swatch[i] = static_cast<std::uint8_t>(i);
        plan_output(run, o.out, indexed_png(16, 16, swatch.data(), rgb,
                                            o.source.transparent >= 0 ? o.source.transparent : run.transparent));
        return;
    } else {
        // Only an unknown --format gets here, since every format taken from an ending has a branch
        // above.
        throw Failure("--format", "expected jasc, gpl, hex, act, vga, png or json", EXIT_USAGE);
    }
    // Shared end of the text formats; the binary ones have planned their output and returned by
    // now.
    plan_output(run, o.out, Bytes(text.begin(), text.end()));
}
