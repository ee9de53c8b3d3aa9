// The command line: every command, its options and their checks, in CLI11.
#include "cut/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <functional>

#include "cut/commands.h"
#include "cut/cut_list.h"
#include "cut/failure.h"
#include "cut/file_io.h"

namespace {
constexpr const char* VERSION = KELMOSA_VERSION;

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
        if (at != end && *at == '+') ++at;
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || value < -32768 || value > 32767) break;
        out.push_back(value);
        at = next;
    }
    if (out.size() != separators.size() + 1 || at != end) {
        throw Failure(option, "expected " + shape + ", not \"" + text + "\"", EXIT_USAGE);
    }
    return out;
}

void at_least(const std::string& option, int value, int least) {
    if (value < least) throw Failure(option, "must be at least " + std::to_string(least), EXIT_USAGE);
}

std::pair<int, int> size_in(const std::string& option, const std::string& text) {
    const std::vector<int> n = numbers_in(option, text, "x", "WxH");
    at_least(option, n[0], 1);
    at_least(option, n[1], 1);
    return {n[0], n[1]};
}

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
    if (r.w < -32768 || r.w > 32767 || r.h < -32768 || r.h > 32767) {
        throw Failure("--box", "the box's width or height is past a sprite's 16-bit size", EXIT_USAGE);
    }
    return r;
}

// WxH+X+Y, 0-based picture pixels; X and Y may be negative (WxH-3+5).
Region rect_in(const std::string& text) {
    const std::size_t sign = text.find_first_of("+-");
    if (sign == std::string::npos) throw Failure("--rect", "expected WxH+X+Y, not \"" + text + "\"", EXIT_USAGE);
    const auto [w, h] = size_in("--rect", text.substr(0, sign));
    const std::string place = text.substr(sign);
    const std::size_t second = place.find_first_of("+-", 1);
    if (second == std::string::npos) throw Failure("--rect", "expected WxH+X+Y, not \"" + text + "\"", EXIT_USAGE);
    const int x = numbers_in("--rect", place.substr(0, second), "", "WxH+X+Y")[0];
    const int y = numbers_in("--rect", place.substr(second), "", "WxH+X+Y")[0];
    return Region{x, y, w, h};
}

int index_in(const std::string& option, const std::string& text) {
    const int n = numbers_in(option, text, "", "an index 0 to 255")[0];
    if (n < 0 || n > 255) throw Failure(option, "expected an index 0 to 255, not \"" + text + "\"", EXIT_USAGE);
    return n;
}

// A count or a size in bytes, with K, M or G for KiB, MiB or GiB: "2G".
std::uint64_t amount_in(const std::string& option, const std::string& text, bool sizes) {
    std::uint64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    int shift = 0;
    if (sizes && next + 1 == end) {
        const char unit = static_cast<char>(*next | 0x20);
        shift = unit == 'k' ? 10 : unit == 'm' ? 20 : unit == 'g' ? 30 : -1;
    }
    const bool whole = next == end || shift > 0;
    if (text.empty() || error != std::errc() || !whole || value < 1 || value > (std::uint64_t{1} << (62 - shift))) {
        throw Failure(option, std::string("expected ") + (sizes ? "a size, as in 2G, " : "a count ") + "of at least 1, not \"" +
                                  text + "\"", EXIT_USAGE);
    }
    return value << shift;
}

void add_source(CLI::App* sub, Source& source, const char* what, bool palette = true) {
    sub->add_option(what, source.path, "the input: PCX, PNG or sprite file")->required();
    sub->add_flag("--frame", source.frame, "see a PCX as the editor does: its top-left 320x200, the rest 0");
    if (palette) sub->add_option("--palette", source.palette, "a palette: PCX, PNG, .gpl or JASC .pal");
}

}  // namespace

void plan_command(const std::vector<std::string>& words, bool in_cut_list) {
    CLI::App app{"kelmosa-cut: the sprite editor's cuts from the command line", "kelmosa-cut"};
    app.require_subcommand(1);
    app.set_version_flag("--version", VERSION);
    bool strict = false;
    app.add_flag("--strict", strict, "make every warning an error");
    std::string max_outputs, max_bytes;
    app.add_option("--max-outputs", max_outputs, "plan at most N outputs (default 100000)");
    app.add_option("--max-bytes", max_bytes, "plan at most this many bytes of outputs, as in 2G (default 1G)");
    bool sync = false;
    app.add_flag("--sync", sync, "bring every output to the disk before exiting");
    app.fallthrough();
    std::string input;  // the file an allocation failure is about

    std::function<void()> planned;
    std::string box, rect, cell, count, offset, gap, min, background, transparent, partial = "drop";

    CutOptions cut;
    CLI::App* c = app.add_subcommand("cut", "cut one box out of a picture");
    add_source(c, cut.source, "PICTURE");
    c->add_option("--box", box, "X1,Y1,X2,Y2 as the editor's status line shows a confirmed box");
    c->add_option("--rect", rect, "WxH+X+Y in 0-based picture pixels");
    c->add_option("--transparent", transparent, "mark this index transparent in a PNG");
    c->add_option("-o", cut.out, "the output: .spr, .png, .pcx or .raw")->required();
    c->callback([&] {
        if (box.empty() == rect.empty()) throw Failure("cut", "give one of --box and --rect", EXIT_USAGE);
        cut.region = box.empty() ? rect_in(rect) : box_in(box);
        if (!transparent.empty()) cut.source.transparent = index_in("--transparent", transparent);
        input = cut.source.path;
        planned = [&] { cut_command(cut); };
    });

    GridOptions grid;
    CLI::App* g = app.add_subcommand("grid", "cut a picture into cells, left to right, then top to bottom");
    add_source(g, grid.source, "PICTURE");
    g->add_option("--cell", cell, "the cells' size, WxH");
    g->add_option("--count", count, "columns and rows, CxR, dividing the picture evenly");
    g->add_option("--offset", offset, "where the first cell starts, X,Y");
    g->add_option("--gap", gap, "the space between cells, X,Y");
    g->add_flag("--skip-empty", grid.skip_empty, "skip cells that are all background, keeping their numbers");
    g->add_option("--background", background, "the background index for --skip-empty (default 0)");
    g->add_option("--partial", partial, "cells cut by the edge: drop, keep or pad")
        ->check(CLI::IsMember({"drop", "keep", "pad"}));
    g->add_option("--transparent", transparent, "mark this index transparent in PNGs");
    g->add_option("-o", grid.pattern, "the outputs' names: {name} {i} {i:03} {row} {col} {x} {y} {w} {h}")
        ->required();
    g->add_option("--json", grid.json, "write the cuts as JSON to this file (- for standard output)");
    g->callback([&] {
        if (cell.empty() == count.empty()) throw Failure("grid", "give one of --cell and --count", EXIT_USAGE);
        if (!cell.empty()) std::tie(grid.cell_w, grid.cell_h) = size_in("--cell", cell);
        if (!count.empty()) std::tie(grid.columns, grid.rows) = size_in("--count", count);
        if (!offset.empty()) std::tie(grid.offset_x, grid.offset_y) = place_in("--offset", offset);
        if (!gap.empty()) std::tie(grid.gap_x, grid.gap_y) = place_in("--gap", gap);
        if (!background.empty()) grid.background = index_in("--background", background);
        if (!transparent.empty()) grid.source.transparent = index_in("--transparent", transparent);
        grid.partial = partial;
        input = grid.source.path;
        planned = [&] { grid_command(grid); };
    });

    DetectOptions detect;
    CLI::App* d = app.add_subcommand("detect", "find each sprite on a sheet and cut its bounding box");
    add_source(d, detect.source, "PICTURE");
    d->add_option("--background", background, "the background index, or auto: the commonest on the border");
    d->add_option("--connect", detect.connect, "pixels touching at 4 sides or 8 (with corners)")
        ->check(CLI::IsMember({4, 8}));
    d->add_option("--min", min, "drop sprites smaller than WxH");
    d->add_option("--merge", detect.merge, "join sprites closer than N pixels")->check(CLI::Range(0, 32767));
    d->add_option("--transparent", transparent, "mark this index transparent in PNGs");
    d->add_option("-o", detect.pattern, "the outputs' names: {name} {i} {i:03} {row} {col} {x} {y} {w} {h}")
        ->required();
    d->add_option("--json", detect.json, "write the cuts as JSON to this file (- for standard output)");
    d->callback([&] {
        if (!background.empty() && background != "auto") detect.background = index_in("--background", background);
        if (!min.empty()) std::tie(detect.min_w, detect.min_h) = size_in("--min", min);
        if (!transparent.empty()) detect.source.transparent = index_in("--transparent", transparent);
        input = detect.source.path;
        planned = [&] { detect_command(detect); };
    });

    TrimOptions trim;
    CLI::App* t = app.add_subcommand("trim", "cut a sprite down to its pixels that are not background");
    add_source(t, trim.source, "SPRITE");
    t->add_option("--background", background, "the background index (default 0)");
    t->add_option("--transparent", transparent, "mark this index transparent in a PNG");
    t->add_option("-o", trim.out, "the output: .spr, .png, .pcx or .raw")->required();
    t->add_option("--json", trim.json, "write the trim's offsets as JSON to this file (- for standard output)");
    t->callback([&] {
        if (!background.empty()) trim.background = index_in("--background", background);
        if (!transparent.empty()) trim.source.transparent = index_in("--transparent", transparent);
        input = trim.source.path;
        planned = [&] { trim_command(trim); };
    });

    Source convert;
    std::string convert_out;
    CLI::App* v = app.add_subcommand("convert", "write a picture as another kind of file");
    add_source(v, convert, "INPUT");
    v->add_option("--transparent", transparent, "mark this index transparent in a PNG");
    v->add_option("-o", convert_out, "the output: .spr, .png, .pcx or .raw")->required();
    v->callback([&] {
        if (!transparent.empty()) convert.transparent = index_in("--transparent", transparent);
        input = convert.path;
        planned = [&] { convert_command(convert, convert_out); };
    });

    PaletteOptions palette;
    CLI::App* p = app.add_subcommand("palette", "write a picture's palette");
    add_source(p, palette.source, "PICTURE", false);
    p->add_option("--format", palette.format, "jasc, gpl, hex, vga, png or json (default: from the name)")
        ->check(CLI::IsMember({"jasc", "gpl", "hex", "vga", "png", "json"}));
    p->add_option("-o", palette.out, "the output file")->required();
    p->callback([&] {
        input = palette.source.path;
        planned = [&] { palette_command(palette); };
    });

    InfoOptions info;
    CLI::App* i = app.add_subcommand("info", "show what a PCX, PNG or sprite file holds");
    add_source(i, info.source, "FILE");
    i->add_flag("--json", info.json, "as JSON");
    i->callback([&] {
        input = info.source.path;
        planned = [&] { info_command(info); };
    });

    std::string cut_list;
    bool check = false;
    CLI::App* r = app.add_subcommand("run", "run a cut list, one command a line, checked whole before writing");
    r->add_option("CUTLIST", cut_list, "the cut list")->required();
    r->add_flag("--check", check, "check every line without writing");
    r->callback([&] {
        if (in_cut_list) throw Failure("run", "a cut list cannot run another", EXIT_USAGE);
        input = cut_list;
        planned = [&] { run_cut_list(cut_list, check); };
    });

    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        if (in_cut_list) throw Failure("--help", "not in a cut list", EXIT_USAGE);
        const CLI::App* asked = app.get_subcommands().empty() ? &app : app.get_subcommands().front();
        std::fputs(asked->help().c_str(), stdout);
        return;
    } catch (const CLI::CallForVersion&) {
        if (in_cut_list) throw Failure("--version", "not in a cut list", EXIT_USAGE);
        std::printf("kelmosa-cut %s\n", VERSION);
        return;
    } catch (const CLI::ParseError& e) {
        const std::string name = app.get_subcommands().empty() ? "usage" : app.get_subcommands().front()->get_name();
        throw Failure(name, e.what(), EXIT_USAGE);
    }
    // the limits are the whole plan's: a cut list takes them from its run
    for (const auto& [option, given] : {std::pair{"--max-outputs", &max_outputs}, std::pair{"--max-bytes", &max_bytes}}) {
        if (in_cut_list && !given->empty()) {
            throw Failure(option, "holds for a whole cut list: give it to run, before the list", EXIT_USAGE);
        }
    }
    if (in_cut_list && sync) throw Failure("--sync", "holds for a whole cut list: give it to run, before the list", EXIT_USAGE);
    if (!in_cut_list) {
        PlanLimits limits;
        if (!max_outputs.empty()) limits.outputs = amount_in("--max-outputs", max_outputs, false);
        if (!max_bytes.empty()) limits.bytes = amount_in("--max-bytes", max_bytes, true);
        set_plan_limits(limits);
        set_durable_outputs(sync);
    }
    // --strict holds for the command, and for every line of a cut list it runs
    const bool outer_strict = strict_now();
    set_strict(outer_strict || strict);
    try {
        planned();
    } catch (const std::bad_alloc&) {
        set_strict(outer_strict);
        throw Failure(input, "not enough memory for it");
    } catch (...) {
        set_strict(outer_strict);
        throw;
    }
    set_strict(outer_strict);
}

int kelmosa_cut_main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    try {
        plan_command(words, false);
        write_planned(false);
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", failure_line(f).c_str());
        return f.status;
    } catch (const std::bad_alloc&) {
        std::fputs("kelmosa-cut: not enough memory\n", stderr);
        return EXIT_FAILED;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelmosa-cut: %s\n", e.what());
        return EXIT_FAILED;
    }
}
