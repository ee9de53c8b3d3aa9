// The command line: every command, its options and their checks, in CLI11.
#include "cut/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <functional>
#include <tuple>

#include "cut/animation.h"
#include "cut/commands.h"
#include "cut/cut_run.h"
#include "cut/cut_list.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/pack.h"
#include "cut/slice.h"
#include "cut/tiles.h"
#include "cut/remap.h"

namespace {
constexpr const char* VERSION = KELMOSA_VERSION;

// Reads exactly one more number than there are separators, each separator in its place: "8x16"
// with "x" gives 8 and 16, and an empty `separators` asks for a single number. The loop only
// breaks on a fault; the check after it turns a short or unfinished reading into the Failure, with
// `shape` as the form the user should have typed.
std::vector<int> numbers_in(const std::string& option, const std::string& text, const std::string& separators,
                            const std::string& shape) {
    std::vector<int> out;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t k = 0; k <= separators.size(); ++k) {
        if (k > 0) {
            if (at == end || *at != separators[k - 1]) break;
            ++at;
        }
        // from_chars takes a minus but not a plus, so a plus is stepped over here; rect_in needs
        // this for places such as "+3".
        if (at != end && *at == '+') ++at;
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        // Holds every number to signed 16 bits. Breaking before `at` moves leaves the list one
        // number short, which the check below reports.
        if (error != std::errc() || value < -32768 || value > 32767) break;
        out.push_back(value);
        at = next;
    }
    // The count catches "8" where "8x16" was wanted; the end test catches text left over, as in
    // "8x16x" or "8x16 ".
    if (out.size() != separators.size() + 1 || at != end) {
        throw Failure(option, "expected " + shape + ", not \"" + text + "\"", EXIT_USAGE);
    }
    return out;
}

void at_least(const std::string& option, int value, int least) {
    if (value < least) throw Failure(option, "must be at least " + std::to_string(least), EXIT_USAGE);
}

// Both sides come back as 1 to 32767, the upper end from numbers_in. The grid's --count also goes
// through here, as columns and rows.
std::pair<int, int> size_in(const std::string& option, const std::string& text) {
    const std::vector<int> n = numbers_in(option, text, "x", "WxH");
    at_least(option, n[0], 1);
    at_least(option, n[1], 1);
    return {n[0], n[1]};
}

// Takes 0 to 32767 for each number, so an offset or a gap can never be negative.
std::pair<int, int> place_in(const std::string& option, const std::string& text) {
    const std::vector<int> n = numbers_in(option, text, ",", "X,Y");
    at_least(option, n[0], 0);
    at_least(option, n[1], 0);
    return {n[0], n[1]};
}

// The four numbers of a confirmed box's status line, X1,Y1,X2,Y2.
Region box_in(const std::string& text) {
    const std::vector<int> n = numbers_in("--box", text, ",,,", "X1,Y1,X2,Y2");
    const Region r = region_from_status_line(n[0], n[1], n[2], n[3]);
    // Each corner fits 16 bits, but the span between two of them may not: from -20000 to 20000 is
    // about 40000 pixels.
    if (r.w < -32768 || r.w > 32767 || r.h < -32768 || r.h > 32767) {
        throw Failure("--box", "the box's width or height is past a sprite's 16-bit size", EXIT_USAGE);
    }
    return r;
}

// WxH+X+Y, 0-based picture pixels; X and Y may be negative (WxH-3+5).
Region rect_in(const std::string& text) {
    // A size holds no sign of its own, so the first sign ends it: in "16x8-3+5" it stands at 4,
    // leaving "16x8" for size_in and "-3+5" for the place.
    const std::size_t sign = text.find_first_of("+-");
    if (sign == std::string::npos) throw Failure("--rect", "expected WxH+X+Y, not \"" + text + "\"", EXIT_USAGE);
    const auto [w, h] = size_in("--rect", text.substr(0, sign));
    const std::string place = text.substr(sign);
    // Starts at 1 to pass over X's own sign: "-3+5" parts at 2 into "-3" and "+5". A third sign
    // stays in Y's text, where numbers_in refuses it as text left over.
    const std::size_t second = place.find_first_of("+-", 1);
    if (second == std::string::npos) throw Failure("--rect", "expected WxH+X+Y, not \"" + text + "\"", EXIT_USAGE);
    const int x = numbers_in("--rect", place.substr(0, second), "", "WxH+X+Y")[0];
    const int y = numbers_in("--rect", place.substr(second), "", "WxH+X+Y")[0];
    return Region{x, y, w, h};
}

// The one gate for a palette index given as text: numbers_in lets through any 16-bit number, so
// the 0 to 255 range is tested here.
int index_in(const std::string& option, const std::string& text) {
    const int n = numbers_in(option, text, "", "an index 0 to 255")[0];
    if (n < 0 || n > 255) throw Failure(option, "expected an index 0 to 255, not \"" + text + "\"", EXIT_USAGE);
    return n;
}

// Indices parted by commas: "0,5".
std::vector<int> indices_in(const std::string& option, const std::string& text) {
    std::vector<int> out;
    // The bound is `<=` so that a comma at the very end yields one more, empty, piece and is
    // refused, as empty text is. For "0,5" the pieces start at 0 and 2, then `at` becomes 4, past
    // the size of 3, and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string one = text.substr(at, comma - at);
        if (one.empty()) throw Failure(option, "expected indices 0 to 255 parted by commas, not \"" + text + "\"", EXIT_USAGE);
        out.push_back(index_in(option, one));
        at = comma + 1;
    }
    return out;
}

// A span of indices A-B, or the one index N.
IndexRange range_in(const std::string& option, const std::string& text) {
    // Any '-' makes it a span. "16-31" reads 16, the separator, then 31; "-5" reads as the single
    // number -5 and fails for want of a second, so a negative index cannot slip in as a span.
    const bool span = text.find('-') != std::string::npos;
    const std::vector<int> n = numbers_in(option, text, span ? "-" : "", "indices A-B");
    // A lone index becomes a range of one, N to N, since both ends of an IndexRange are included.
    const IndexRange r{n[0], span ? n[1] : n[0]};
    if (r.first < 0 || r.last > 255 || r.first > r.last) {
        throw Failure(option, "expected indices A-B from 0 to 255, A no more than B, not \"" + text + "\"", EXIT_USAGE);
    }
    return r;
}

// A count or a size in bytes, with K, M or G for KiB, MiB or GiB: "2G".
std::uint64_t amount_in(const std::string& option, const std::string& text, bool sizes) {
    std::uint64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    int shift = 0;
    // A unit counts only as the single character after the digits, so "2GB" is refused. Setting
    // bit 0x20 lowers the letter's case; any other character gives -1, which makes `whole` false
    // below.
    if (sizes && next + 1 == end) {
        const char unit = static_cast<char>(*next | 0x20);
        shift = unit == 'k' ? 10 : unit == 'm' ? 20 : unit == 'g' ? 30 : -1;
    }
    const bool whole = next == end || shift > 0;
    // The last test bounds the value before it is shifted, so the result is at most 2^62 and the
    // shift cannot overflow. "2G" has shift 30 and comes back as 2147483648.
    if (text.empty() || error != std::errc() || !whole || value < 1 || value > (std::uint64_t{1} << (62 - shift))) {
        throw Failure(option, std::string("expected ") + (sizes ? "a size, as in 2G, " : "a count ") + "of at least 1, not \"" +
                                  text + "\"", EXIT_USAGE);
    }
    return value << shift;
}

// Binds the input's options straight to the fields of `source`, so that object must outlive the
// parser. `palette` is false for the palette command, which then has no --palette. One frame and
// all frames exclude each other, and CLI11 reports giving both as a usage error.
void add_source(CLI::App* sub, Source& source, const char* what, bool palette = true) {
    sub->add_option(what, source.path, "the input: PCX, PNG, GIF, BMP, ILBM, PBM, TGA or sprite file")->required();
    sub->add_flag("--frame", source.frame, "see a PCX as the editor does: its top-left 320x200, the rest 0");
    auto* index = sub->add_option("--frame-index", source.frame_index, "read this frame of a GIF, from 0")
                      ->check(CLI::Range(0, 65535));
    sub->add_flag("--all-frames", source.all_frames, "read every frame of a GIF, side by side from the left")
        ->excludes(index);
    if (palette) sub->add_option("--palette", source.palette, "a palette: a picture or a palette file");
}

// The atlas data's options, for the commands that write several sprites.
struct AtlasWords {
    std::string pivot, duration;
};

// The run command passes `trim` as false: it gathers frames that its lines cut and offers no
// --trim of its own.
void add_atlas(CLI::App& sub, AtlasOptions& atlas, AtlasWords& words, bool trim = true) {
    sub.add_option("--data", atlas.data, "write atlas data for the sprites to this file (- for standard output)");
    sub.add_option("--data-format", atlas.format,
                   "texturepacker-hash (default), texturepacker-array, aseprite-hash, aseprite-array or kelmosa");
    if (trim) sub.add_flag("--trim", atlas.trim, "cut each sprite down to its pixels that are not background");
    sub.add_option("--pivot", words.pivot, "every frame's pivot, X,Y as fractions (0.5,1) or pixels (8px,15px)");
    sub.add_option("--tags", atlas.tags, "name rows, or runs of frames, as tags: NAME[:COUNT][:DIRECTION],...");
    sub.add_option("--duration", words.duration, "every frame's duration in milliseconds");
}

// `listing`: a line of a cut list whose run writes the data, where a pivot is the
// line's frames' own.
// --animate, for the commands whose sprites are frames.
void add_animate(CLI::App& sub, AtlasOptions& atlas) {
    // Kept apart from add_atlas because grid, detect and pack take it and run does not.
    sub.add_option("--animate", atlas.animate,
                   "write the frames as an animated GIF, with --tags and --duration ({tag}: one GIF a tag)");
}

// Turns the atlas words into values, then checks that the options make sense together. It is
// called from a command's callback, once CLI11 has filled in every field. `pattern` is the
// command's output name, used only to tell whether anything would be written at all.
void finish_atlas(AtlasOptions& atlas, const AtlasWords& words, const std::string& pattern, bool listing = false) {
    if (!words.pivot.empty()) atlas.pivot = pivot_in(words.pivot);
    if (!words.duration.empty()) {
        // numbers_in sets the upper end of 32767 and the next line the lower. 0 is a given
        // duration; the test further down takes only a negative value as not given.
        atlas.duration = numbers_in("--duration", words.duration, "", "milliseconds, 0 to 32767")[0];
        at_least("--duration", atlas.duration, 0);
    }
    // The result is dropped: the name is looked up here so that it is dealt with before any
    // planning, and `format` stays as text.
    if (!atlas.format.empty()) data_format_named(atlas.format);
    if (!atlas.animate.empty()) check_animation_name(atlas.animate);
    if (atlas.data.empty()) {
        // an animation takes the frames' tags, durations and pivot too
        const bool animated = !atlas.animate.empty();
        // Without a data file these options would have no effect, so they are refused rather than
        // passed over. --data-format has no exception for an animation, because an animation makes
        // no use of it. The pivot is also let through on a line of a gathering cut list, whose
        // frames end up in the run's data.
        for (const auto& [option, given] : {std::pair{"--data-format", !atlas.format.empty()},
                                            std::pair{"--pivot", atlas.pivot.has_value() && !listing && !animated},
                                            std::pair{"--tags", !atlas.tags.empty() && !animated},
                                            std::pair{"--duration", atlas.duration >= 0 && !animated}}) {
            if (given) throw Failure(option, "is for atlas data: give --data FILE too", EXIT_USAGE);
        }
        // No data, no names and no animation means that the command has nothing to write.
        if (pattern.empty() && !animated) {
            throw Failure("-o", "give the outputs' names, or --data FILE for the data only", EXIT_USAGE);
        }
    }
}

// What a command line asked for: every command's options, as CLI11 fills them in,
// and the command it chose, ready to plan into a run.
struct Asked {
    bool in_cut_list = false;
    bool listing = false;  // a line of a cut list whose run gathers its frames
    bool strict = false, sync = false;
    std::string max_outputs, max_bytes;
    // values checked once the command is known
    std::string box, rect, cell, count, offset, gap, min, background, transparent, frame_colour, partial = "drop";
    AtlasWords atlas;
    CutOptions cut;
    GridOptions grid;
    DetectOptions detect;
    TrimOptions trim;
    Source convert;
    std::string convert_out;
    PaletteOptions palette;
    RemapOptions remap;
    std::string prefer, lock, reserve, alpha_to;
    std::vector<std::string> swaps;
    InfoOptions info;
    PackOptions pack;
    TilesOptions tiles;
    SliceOptions slice;
    std::string columns;
    std::string padding, extrude, max_size;
    std::string cut_list, run_pattern, cut_pivot;
    AtlasOptions run_atlas;
    bool check = false;
    std::string input;  // the file an allocation failure is about
    // Set last by the chosen command's callback, after its checks have passed, and called by
    // plan_command once the options for the whole run are in force.
    std::function<void(CutRun&)> planned;
};

// Shows the pattern that the other define functions follow: options are bound to fields of `a`,
// and a callback that CLI11 runs at the end of parsing checks the text, stores values, names the
// input and sets `planned`. A Failure thrown in the callback leaves through parse, whose handlers
// take only CLI11's own exceptions.
void define_cut(CLI::App& c, Asked& a) {
    add_source(&c, a.cut.source, "PICTURE");
    c.add_option("--box", a.box, "X1,Y1,X2,Y2 as the editor's status line shows a confirmed box");
    c.add_option("--rect", a.rect, "WxH+X+Y in 0-based picture pixels");
    c.add_option("--transparent", a.transparent, "mark this index transparent in a PNG or GIF");
    c.add_option("-o", a.cut.out, "the output: .spr, .png, .pcx, .bmp, .gif or .raw")->required();
    c.add_option("--pivot", a.cut_pivot, "in a cut list whose run writes --data: this frame's pivot, X,Y");
    c.callback([&a] {
        if (!a.cut_pivot.empty()) {
            // The pivot has a place to go only when a surrounding run collects frames, which
            // `listing` tells; a cut on its own writes no atlas data.
            if (!a.listing) throw Failure("--pivot", "is for atlas data: give --data FILE to the run of a cut list", EXIT_USAGE);
            a.cut.pivot = pivot_in(a.cut_pivot);
        }
        // The two are equal when both are missing and when both are given, so one test refuses
        // both cases.
        if (a.box.empty() == a.rect.empty()) throw Failure("cut", "give one of --box and --rect", EXIT_USAGE);
        a.cut.region = a.box.empty() ? rect_in(a.rect) : box_in(a.box);
        if (!a.transparent.empty()) a.cut.source.transparent = index_in("--transparent", a.transparent);
        a.input = a.cut.source.path;
        a.planned = [&a](CutRun& run) { cut_command(run, a.cut); };
    });
}

void define_grid(CLI::App& g, Asked& a) {
    add_source(&g, a.grid.source, "PICTURE");
    g.add_option("--cell", a.cell, "the cells' size, WxH");
    g.add_option("--count", a.count, "columns and rows, CxR, dividing the picture evenly");
    g.add_option("--offset,--margin", a.offset, "where the first cell starts, X,Y");
    g.add_option("--gap,--spacing", a.gap, "the space between cells, X,Y");
    g.add_flag("--skip-empty", a.grid.skip_empty, "skip cells that are all background, keeping their numbers");
    g.add_option("--background", a.background, "the background index for --skip-empty (default 0)");
    g.add_option("--partial", a.partial, "cells cut by the edge: drop, keep or pad")
        ->check(CLI::IsMember({"drop", "keep", "pad"}));
    g.add_option("--transparent", a.transparent, "mark this index transparent in PNGs and GIFs");
    g.add_option("-o", a.grid.pattern, "the outputs' names: {name} {i} {i:03} {row} {col} {x} {y} {w} {h}");
    g.add_option("--json", a.grid.json, "write the cuts as JSON to this file (- for standard output)");
    add_atlas(g, a.grid.atlas, a.atlas);
    add_animate(g, a.grid.atlas);
    // finish_atlas comes first, so a grid with nothing to write is reported before its cell sizes
    // are looked at.
    g.callback([&a] {
        GridOptions& grid = a.grid;
        finish_atlas(grid.atlas, a.atlas, grid.pattern, a.listing);
        // As with cut's box and rect, exactly one must be given. The other's fields keep their
        // defaults, and only the chosen pair is written below.
        if (a.cell.empty() == a.count.empty()) throw Failure("grid", "give one of --cell and --count", EXIT_USAGE);
        if (!a.cell.empty()) std::tie(grid.cell_w, grid.cell_h) = size_in("--cell", a.cell);
        // Read with size_in because columns and rows have the same form and the same least value
        // of 1: "4x2" is 4 columns and 2 rows.
        if (!a.count.empty()) std::tie(grid.columns, grid.rows) = size_in("--count", a.count);
        if (!a.offset.empty()) std::tie(grid.offset_x, grid.offset_y) = place_in("--offset", a.offset);
        if (!a.gap.empty()) std::tie(grid.gap_x, grid.gap_y) = place_in("--gap", a.gap);
        if (!a.background.empty()) grid.background = index_in("--background", a.background);
        // Kept beside the value because an explicit --background 0 could not otherwise be told
        // from the default of 0.
        grid.background_given = !a.background.empty();
        if (!a.transparent.empty()) grid.source.transparent = index_in("--transparent", a.transparent);
        grid.partial = a.partial;
        a.input = grid.source.path;
        a.planned = [&a](CutRun& run) { grid_command(run, a.grid); };
    });
}

void define_detect(CLI::App& d, Asked& a) {
    add_source(&d, a.detect.source, "PICTURE");
    d.add_option("--background", a.background,
                 "the background indices (0,5), or auto: the commonest on the border (in the cells, with --frame-colour)");
    d.add_option("--frame-colour", a.frame_colour, "the sprites are the cells bounded by lines of this index");
    d.add_flag("--keep-contained", a.detect.keep_contained, "keep boxes that lie inside other boxes");
    // IsMember makes CLI11 refuse anything but 4 or 8 while parsing, so the callback need not test
    // it.
    d.add_option("--connect", a.detect.connect, "pixels touching at 4 sides or 8 (with corners)")
        ->check(CLI::IsMember({4, 8}));
    d.add_option("--min", a.min, "drop sprites smaller than WxH");
    d.add_option("--merge", a.detect.merge, "join sprites closer than N pixels")->check(CLI::Range(0, 32767));
    d.add_option("--transparent", a.transparent, "mark this index transparent in PNGs and GIFs");
    d.add_option("-o", a.detect.pattern, "the outputs' names: {name} {i} {i:03} {row} {col} {x} {y} {w} {h}");
    d.add_option("--json", a.detect.json, "write the cuts as JSON to this file (- for standard output)");
    add_atlas(d, a.detect.atlas, a.atlas);
    add_animate(d, a.detect.atlas);
    d.callback([&a] {
        DetectOptions& detect = a.detect;
        finish_atlas(detect.atlas, a.atlas, detect.pattern, a.listing);
        // "auto" leaves the field as it was, just as leaving the option out does, so both reach
        // detect_command as the same request.
        if (!a.background.empty() && a.background != "auto") detect.background = indices_in("--background", a.background);
        if (!a.frame_colour.empty()) detect.frame_colour = index_in("--frame-colour", a.frame_colour);
        // An index cannot be both the lines that bound the cells and the background inside them.
        // With "0,5" as background, a frame colour of 5 is refused here, before any picture is
        // planned.
        for (const int index : detect.background) {
            if (index == detect.frame_colour) {
                throw Failure("--frame-colour", "is also a --background index", EXIT_USAGE);
            }
        }
        if (!a.min.empty()) std::tie(detect.min_w, detect.min_h) = size_in("--min", a.min);
        if (!a.transparent.empty()) detect.source.transparent = index_in("--transparent", a.transparent);
        a.input = detect.source.path;
        a.planned = [&a](CutRun& run) { detect_command(run, a.detect); };
    });
}

void define_trim(CLI::App& t, Asked& a) {
    add_source(&t, a.trim.source, "SPRITE");
    t.add_option("--background", a.background, "the background index (default 0)");
    t.add_option("--transparent", a.transparent, "mark this index transparent in a PNG or GIF");
    t.add_option("-o", a.trim.out, "the output: .spr, .png, .pcx, .bmp, .gif or .raw")->required();
    t.add_option("--json", a.trim.json, "write the trim's offsets as JSON to this file (- for standard output)");
    // The backgrounds differ by command: trim and grid take a single index, while detect takes a
    // list. All of them read the same text field of Asked.
    t.callback([&a] {
        if (!a.background.empty()) a.trim.background = index_in("--background", a.background);
        if (!a.transparent.empty()) a.trim.source.transparent = index_in("--transparent", a.transparent);
        a.input = a.trim.source.path;
        a.planned = [&a](CutRun& run) { trim_command(run, a.trim); };
    });
}

void define_convert(CLI::App& v, Asked& a) {
    // The source is a bare Source and the output name lies beside it in Asked, as converting needs
    // no options of its own.
    add_source(&v, a.convert, "INPUT");
    v.add_option("--transparent", a.transparent, "mark this index transparent in a PNG or GIF");
    v.add_option("-o", a.convert_out, "the output: .spr, .png, .pcx, .bmp, .gif or .raw")->required();
    v.callback([&a] {
        if (!a.transparent.empty()) a.convert.transparent = index_in("--transparent", a.transparent);
        a.input = a.convert.path;
        a.planned = [&a](CutRun& run) { convert_command(run, a.convert, a.convert_out); };
    });
}

void define_palette(CLI::App& p, Asked& a) {
    // The false leaves out --palette: this command writes the palette that the picture itself
    // holds.
    add_source(&p, a.palette.source, "PICTURE", false);
    p.add_option("--format", a.palette.format, "jasc, gpl, hex, act, vga, png or json (default: from the name)")
        ->check(CLI::IsMember({"jasc", "gpl", "hex", "act", "vga", "png", "json"}));
    p.add_option("-o", a.palette.out, "the output file")->required();
    p.add_option("--transparent", a.transparent, "mark this index transparent in a PNG swatch");
    p.callback([&a] {
        // Stored in the source as in the other commands, though here it marks a swatch's entry and
        // not the pixels of a cut.
        if (!a.transparent.empty()) a.palette.source.transparent = index_in("--transparent", a.transparent);
        a.input = a.palette.source.path;
        a.planned = [&a](CutRun& run) { palette_command(run, a.palette); };
    });
}

void define_remap(CLI::App& m, Asked& a) {
    add_source(&m, a.remap.source, "INPUT");
    m.add_option("--to", a.remap.to, "the palette: a picture, or a .pal, .gpl, .hex or .act file")->required();
    m.add_option("-o", a.remap.out, "the output: .spr, .png, .pcx, .bmp, .gif or .raw")->required();
    m.add_flag("--nearest", a.remap.nearest, "map a colour the palette lacks to the nearest one (in Oklab)");
    m.add_option("--prefer", a.prefer, "of the indices holding a colour, take one in A-B first");
    m.add_option("--lock", a.lock, "keep the pixels of indices A-B and their colours as they are");
    m.add_option("--reserve", a.reserve, "map no colour to indices A-B");
    // A vector option in CLI11 would otherwise keep taking the words that follow it. With one word
    // a use and take_all, "--swap 1:2 --swap 3:4 in.png" gives two swaps and leaves in.png as the
    // input.
    m.add_option("--swap", a.swaps, "then exchange indices N:M in the pixels and the palette")
        ->allow_extra_args(false)
        ->take_all();
    m.add_option("--alpha-to", a.alpha_to, "map transparent pixels to index N");
    m.add_option("--transparent", a.transparent, "mark this index transparent in a PNG or GIF");
    m.callback([&a] {
        RemapOptions& r = a.remap;
        if (!a.transparent.empty()) r.source.transparent = index_in("--transparent", a.transparent);
        if (!a.prefer.empty()) r.prefer = range_in("--prefer", a.prefer);
        if (!a.lock.empty()) r.lock = range_in("--lock", a.lock);
        if (!a.reserve.empty()) r.reserve = range_in("--reserve", a.reserve);
        if (!a.alpha_to.empty()) r.alpha_to = index_in("--alpha-to", a.alpha_to);
        // Swaps are kept in the order given, which matters when they share an index: 1:2 then 2:3
        // does not end as 2:3 then 1:2 does.
        for (const std::string& swap : a.swaps) {
            const std::vector<int> n = numbers_in("--swap", swap, ":", "two indices N:M");
            // numbers_in has only held the two to 16 bits, so each goes back to text and through
            // index_in for the 0 to 255 test. "3:256" is thus refused with a message that names
            // 256.
            r.swaps.emplace_back(index_in("--swap", std::to_string(n[0])), index_in("--swap", std::to_string(n[1])));
        }
        a.input = r.source.path;
        a.planned = [&a](CutRun& run) { remap_command(run, a.remap); };
    });
}

void define_info(CLI::App& i, Asked& a) {
    add_source(&i, a.info.source, "FILE");
    // A plain flag here, unlike the --json of grid, detect and trim, which takes a file name.
    i.add_flag("--json", a.info.json, "as JSON");
    i.callback([&a] {
        a.input = a.info.source.path;
        a.planned = [&a](CutRun& run) { info_command(run, a.info); };
    });
}

// Each use of a repeated option takes one word.
CLI::Option* add_repeated(CLI::App& sub, const char* name, std::vector<std::string>& into, const char* about) {
    // Without the single-word limit, a picture named after --from or --list would be taken as
    // another value of that option and never reach SPRITE. A whole command for --from must
    // therefore be quoted as one word.
    return sub.add_option(name, into, about)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void define_pack(CLI::App& p, Asked& a) {
    PackOptions& pack = a.pack;
    p.add_option("SPRITE", pack.sprites, "the sprites: pictures or sprite files");
    add_repeated(p, "--from", pack.from, "a grid, detect, cut, trim or convert command: its pictures are sprites");
    add_repeated(p, "--list", pack.lists, "a cut list: the pictures its lines write are sprites");
    p.add_option("-o", pack.out, "the atlas: .png, .pcx, .bmp or .gif; {page} numbers the pages")->required();
    p.add_option("--palette", pack.palette, "the atlas's palette; other palettes are mapped by exact colour");
    p.add_option("--transparent", a.transparent, "the index of the padding and empty space (default 0)");
    p.add_option("--padding", a.padding, "transparent pixels between sprites (default 0)");
    p.add_option("--extrude", a.extrude, "repeat each sprite's edge pixels this many times outward (default 0)");
    p.add_option("--max-size", a.max_size, "a page's largest size, WxH (default 4096x4096)");
    p.add_flag("--power-of-two", pack.power_of_two, "make each page's sides powers of two");
    p.add_flag("--allow-rotation", pack.rotation, "let a sprite be stored turned a quarter clockwise");
    p.add_flag("--dedupe", pack.dedupe, "identical sprites share one place");
    add_atlas(p, pack.atlas, a.atlas);
    add_animate(p, pack.atlas);
    p.callback([&a] {
        PackOptions& o = a.pack;
        // `listing` stays false, so --pivot here needs --data or --animate even when pack stands
        // in a cut list.
        finish_atlas(o.atlas, a.atlas, o.out);
        // SPRITE is not marked required, since sprites may come from any of the three sources;
        // this makes sure that at least one was used.
        if (o.sprites.empty() && o.from.empty() && o.lists.empty()) {
            throw Failure("pack", "give sprites: files, --from COMMAND or --list CUTLIST", EXIT_USAGE);
        }
        if (!a.transparent.empty()) o.transparent = index_in("--transparent", a.transparent);
        // The tuples carry pointers, so a single loop reads each option's text and writes its own
        // field. An option left out is skipped and keeps its default.
        for (const auto& [option, text, into] : {std::tuple{"--padding", &a.padding, &o.padding},
                                                 std::tuple{"--extrude", &a.extrude, &o.extrude}}) {
            if (text->empty()) continue;
            *into = numbers_in(option, *text, "", "a count of pixels")[0];
            at_least(option, *into, 0);
            // The range is 0 to 1024 for both, tighter than the 32767 that numbers_in lets
            // through.
            if (*into > 1024) throw Failure(option, "must be at most 1024", EXIT_USAGE);
        }
        if (!a.max_size.empty()) std::tie(o.max_w, o.max_h) = size_in("--max-size", a.max_size);
        // Tested outside the `if` above, so the limit holds for the page size in force, whether it
        // was given or is the default.
        if (o.max_w > LARGEST_SIDE || o.max_h > LARGEST_SIDE) {
            throw Failure("--max-size", "a page is at most " + std::to_string(LARGEST_SIDE) + " pixels a side", EXIT_USAGE);
        }
        // Only used to name something should memory run out: the first sprite file, or the atlas
        // itself when all the sprites come from --from or --list.
        a.input = o.sprites.empty() ? o.out : o.sprites.front();
        a.planned = [&a](CutRun& run) { pack_command(run, a.pack); };
    });
}

void define_tiles(CLI::App& t, Asked& a) {
    TilesOptions& tiles = a.tiles;
    add_source(&t, tiles.source, "PICTURE");
    t.add_option("--cell", a.cell, "the tiles' size, WxH")->required();
    t.add_option("--margin,--offset", a.offset, "where the first cell starts, X,Y");
    t.add_option("--spacing,--gap", a.gap, "the space between cells, X,Y");
    t.add_option("--columns", a.columns, "the tile sheet's columns (default 16)");
    t.add_flag("--flips", tiles.flips, "match a tile mirrored left to right, top to bottom or both");
    t.add_flag("--keep-duplicates", tiles.keep_duplicates, "give every cell a tile of its own");
    t.add_option("--transparent", a.transparent, "the index of the sheet's empty places, marked transparent in a PNG");
    t.add_option("-o", tiles.out, "the tile sheet: .png, .pcx, .spr or .raw")->required();
    t.add_option("--map", tiles.map, "the map: .json, .csv or .bin")->required();
    // Tiles binds its own data and format fields in place of add_atlas, because it offers no
    // pivot, tags, duration or trim; the callback therefore repeats the format checks that
    // finish_atlas makes elsewhere.
    t.add_option("--data", tiles.data, "write atlas data for the tiles to this file (- for standard output)");
    t.add_option("--data-format", tiles.data_format,
                 "texturepacker-hash (default), texturepacker-array, aseprite-hash, aseprite-array or kelmosa");
    t.callback([&a] {
        TilesOptions& o = a.tiles;
        // --cell is marked required, so its text can be read without first asking whether it was
        // given.
        std::tie(o.cell_w, o.cell_h) = size_in("--cell", a.cell);
        if (!a.offset.empty()) std::tie(o.margin_x, o.margin_y) = place_in("--margin", a.offset);
        if (!a.gap.empty()) std::tie(o.spacing_x, o.spacing_y) = place_in("--spacing", a.gap);
        if (!a.columns.empty()) {
            o.columns = numbers_in("--columns", a.columns, "", "a count of columns")[0];
            at_least("--columns", o.columns, 1);
        }
        // Looking for mirrored matches has no meaning when every cell gets its own tile, so the
        // pair is refused instead of one quietly winning.
        if (o.flips && o.keep_duplicates) {
            throw Failure("--flips", "matches tiles, which --keep-duplicates does not", EXIT_USAGE);
        }
        if (!a.transparent.empty()) o.source.transparent = index_in("--transparent", a.transparent);
        if (!o.data_format.empty()) data_format_named(o.data_format);
        if (o.data.empty() && !o.data_format.empty()) {
            throw Failure("--data-format", "is for atlas data: give --data FILE too", EXIT_USAGE);
        }
        // Called while the words are checked, so the map's name is looked at before the picture is
        // read for planning.
        check_map_name(o.map);
        a.input = o.source.path;
        a.planned = [&a](CutRun& run) { tiles_command(run, a.tiles); };
    });
}

void define_slice(CLI::App& s, Asked& a) {
    add_source(&s, a.slice.source, "SHEET");
    s.add_option("--data", a.slice.data, "the atlas data naming the frames: TexturePacker's or Aseprite's JSON")
        ->required();
    s.add_flag("--keep-trim", a.slice.keep_trim, "write a trimmed frame's stored pixels only, not its whole sprite");
    s.add_option("--transparent", a.transparent, "mark this index transparent in PNGs, and fill trimmed space with it");
    s.add_option("-o", a.slice.pattern, "the outputs' names: {name} (the frame's, without its ending) {i} {x} {y} {w} {h}")
        ->required();
    s.callback([&a] {
        if (!a.transparent.empty()) a.slice.source.transparent = index_in("--transparent", a.transparent);
        // The atlas data is named and not the sheet, unlike the commands above, whose input is
        // their picture.
        a.input = a.slice.data;
        a.planned = [&a](CutRun& run) { slice_command(run, a.slice); };
    });
}

void define_run(CLI::App& r, Asked& a) {
    r.add_option("CUTLIST", a.cut_list, "the cut list, or atlas data whose frames are cut from its meta.image")
        ->required();
    r.add_flag("--check", a.check, "check every line without writing");
    r.add_option("-o", a.run_pattern, "for atlas data: the outputs' names, as slice takes them (default: {name})");
    r.add_option("--transparent", a.transparent, "mark this index transparent in PNGs whose line gives none");
    add_atlas(r, a.run_atlas, a.atlas, false);
    r.callback([&a] {
        // Refusing a run inside a list also keeps a list from reaching itself, so the nesting is
        // never more than one level deep.
        if (a.in_cut_list) throw Failure("run", "a cut list cannot run another", EXIT_USAGE);
        // A run's names come from its lines, so the fixed, non-empty "run" is passed to get past
        // the test for outputs. The other checks still hold: --tags without --data is refused.
        finish_atlas(a.run_atlas, a.atlas, "run");
        a.input = a.cut_list;
        a.planned = [&a](CutRun& run) {
            // Set on the CutRun and not on a Source, because run has no picture of its own. The
            // index is read only when the plan runs, so a bad one is reported then and not in the
            // callback.
            if (!a.transparent.empty()) run.transparent = index_in("--transparent", a.transparent);
            run_cut_list(run, a.cut_list, a.check, a.run_pattern, a.run_atlas);
        };
    });
}

// The commands, in the order --help lists them.
struct Command {
    const char* name;
    const char* about;
    void (*define)(CLI::App&, Asked&);
};
const Command COMMANDS[] = {
    {"cut", "cut one box out of a picture", define_cut},
    {"grid", "cut a picture into cells, left to right, then top to bottom", define_grid},
    {"detect", "find each sprite on a sheet and cut its bounding box", define_detect},
    {"trim", "cut a sprite down to its pixels that are not background", define_trim},
    {"convert", "write a picture as another kind of file", define_convert},
    {"palette", "write a picture's palette", define_palette},
    {"slice", "cut the frames and slices that atlas data names out of its sheet", define_slice},
    {"remap", "map a picture's colours onto a palette's indices, exact colours first", define_remap},
    {"info", "show what a picture or sprite file holds", define_info},
    {"pack", "pack sprites into an indexed atlas, with its data", define_pack},
    {"tiles", "cut a picture into tiles, each distinct one once in a sheet, with a map", define_tiles},
    {"run", "run a cut list, one command a line, checked whole before writing", define_run},
};

// Parses the words into `asked`; false when they asked for help or the version, which
// are printed.
bool parse(CLI::App& app, const std::vector<std::string>& words, bool in_cut_list) {
    // CLI11's parse for a vector takes the words from the back, so they must be handed over in
    // reverse.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        // Runs the chosen command's callback too, so by its return the options are checked and
        // `planned` is set.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        if (in_cut_list) throw Failure("--help", "not in a cut list", EXIT_USAGE);
        // "grid --help" prints grid's own help, since the chosen subcommand is already listed;
        // without a command the general help is printed.
        const CLI::App* asked = app.get_subcommands().empty() ? &app : app.get_subcommands().front();
        std::fputs(asked->help().c_str(), stdout);
        return false;
    } catch (const CLI::CallForVersion&) {
        if (in_cut_list) throw Failure("--version", "not in a cut list", EXIT_USAGE);
        std::printf("kelmosa-cut %s\n", VERSION);
        return false;
    } catch (const CLI::ParseError& e) {
        // The Failure is named for the command whose options were wrong, or "usage" when no
        // command had been recognised.
        const std::string name = app.get_subcommands().empty() ? "usage" : app.get_subcommands().front()->get_name();
        throw Failure(name, e.what(), EXIT_USAGE);
    }
    return true;
}

// --max-outputs, --max-bytes and --sync are the whole run's: a cut list takes them
// from its `run`, and a line of it may not give them.
void take_run_options(CutRun& run, const Asked& a) {
    const std::pair<const char*, bool> given[] = {
        {"--max-outputs", !a.max_outputs.empty()}, {"--max-bytes", !a.max_bytes.empty()}, {"--sync", a.sync}};
    // A line returns without touching `run`, so the limits and the sync setting made by the outer
    // run stay in force for it.
    if (a.in_cut_list) {
        for (const auto& [option, is_given] : given) {
            if (is_given) throw Failure(option, "holds for a whole cut list: give it to run, before the list", EXIT_USAGE);
        }
        return;
    }
    // An option left out keeps the limit that CutRun already has. The outputs are a plain count,
    // so K, M and G are taken only for the bytes.
    if (!a.max_outputs.empty()) run.limits.outputs = amount_in("--max-outputs", a.max_outputs, false);
    if (!a.max_bytes.empty()) run.limits.bytes = amount_in("--max-bytes", a.max_bytes, true);
    run.durable = a.sync;
}

// --strict holds for its command, and for every line of a cut list it runs.
class StrictFor {
public:
    // A line can switch strictness on for itself but not off: under a strict run every line is
    // strict, and in a run that is not, a line with --strict is the only one affected.
    StrictFor(CutRun& run, bool strict) : run_(run), outer_(run.strict) { run.strict = outer_ || strict; }
    // Puts the outer value back even when the plan throws, so one line's --strict does not leak
    // into the next.
    ~StrictFor() { run_.strict = outer_; }
    StrictFor(const StrictFor&) = delete;
    StrictFor& operator=(const StrictFor&) = delete;

private:
    CutRun& run_;
    bool outer_;
};
}  // namespace

// Parses the words, which also runs the chosen command's checks, then applies the run's options
// and strictness and calls the plan. It adds to `run` and leaves the writing to the caller. When
// help or the version was printed, it returns with nothing planned.
void plan_command(CutRun& run, const std::vector<std::string>& words, bool in_cut_list) {
    Asked asked;  // outlives the parser, which holds its fields
    asked.in_cut_list = in_cut_list;
    // True only for a line whose run is gathering frames; it is what lets cut take --pivot and
    // lets finish_atlas accept a pivot without --data.
    asked.listing = in_cut_list && run.listed.has_value();
    CLI::App app{"kelmosa-cut: the sprite editor's cuts from the command line", "kelmosa-cut"};
    // the same words on every system: on Windows too, /path is a file, not an option
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    app.set_version_flag("--version", VERSION);
    app.add_flag("--strict", asked.strict, "make every warning an error");
    app.add_option("--max-outputs", asked.max_outputs, "plan at most N outputs (default 100000)");
    app.add_option("--max-bytes", asked.max_bytes, "plan at most this many bytes of outputs, as in 2G (default 1G)");
    app.add_flag("--sync", asked.sync, "bring every output to the disk before exiting");
    // Lets the options above be given after the command as well, as in "grid sheet.png --strict".
    // Subcommands inherit this setting and the Windows one when they are made, so both must come
    // before the loop that adds them.
    app.fallthrough();
    // a cut list's line that starts with its command needs only that one defined: the
    // others' options would cost more than the line's own work
    const Command* named = nullptr;
    for (const Command& command : COMMANDS) {
        // If the line starts with something else, such as --strict or a misspelt command, `named`
        // stays null and all the commands are defined, so it parses and fails as it would on the
        // command line.
        if (in_cut_list && !words.empty() && words[0] == command.name) named = &command;
    }
    for (const Command& command : COMMANDS) {
        if (named == nullptr || named == &command) command.define(*app.add_subcommand(command.name, command.about), asked);
    }
    if (!parse(app, words, in_cut_list)) return;
    take_run_options(run, asked);
    // Needs a name: an unnamed object would be destroyed at the end of this statement, and the
    // strictness would be gone before the plan ran.
    const StrictFor strict(run, asked.strict);
    try {
        // Never empty here: require_subcommand(1) has made sure a command was chosen, and every
        // command's callback sets it.
        asked.planned(run);
    } catch (const std::bad_alloc&) {
        // Running out of memory is mostly a matter of the input's size, so the message names that
        // file, which the callback stored in `input`.
        throw Failure(asked.input, "not enough memory for it");
    }
}

int kelmosa_cut_main(int argc, char** argv) {
    // Leaves out the program's name, so the words have the same form as those of a cut list's
    // line.
    std::vector<std::string> words(argv + 1, argv + argc);
    try {
        CutRun run;
        plan_command(run, words, false);
        // Reached only when the whole command, with any cut list it runs, has been planned without
        // a Failure, so a fault found in planning leaves no output behind. After --help there is
        // nothing planned to write.
        write_planned(run, false);
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", failure_line(f).c_str());
        // The checks above throw with EXIT_USAGE, so a wrong option and a failed run can end with
        // different statuses.
        return f.status;
    } catch (const std::bad_alloc&) {
        std::fputs("kelmosa-cut: not enough memory\n", stderr);
        return EXIT_FAILED;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelmosa-cut: %s\n", e.what());
        return EXIT_FAILED;
    }
}
