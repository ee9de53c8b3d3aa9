// kelmosa-cut pack: every frame of the data is read back out of the atlas through
// the PNG reader and compared with its sprite pixel for pixel; what lies between
// the frames is the transparent index; padding, extrusion, pages, powers of two,
// turns, shared places and palettes as each option says; the errors of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/pcx_writer.h"
#include "formats/png/png_write.h"
#include "support/atlas_frames.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The first bytes of neighbouring entries differ by 21, which is odd, so over 256 entries none
// repeats and no two entries share a colour. Mapping by exact colour therefore has one answer for
// each index.
Bytes palette_of(int seed) {
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 7 + seed * 31) & 0xFF);
    return rgb;
}

// A sprite: w by h pixels of its own (never 0), inside `border` pixels of 0 (the
// transparent index); `seed` makes two alike when it is the same.
struct SpriteSpec {
    // The ending picks the format the sprite is written in, and the name is also the one its frame
    // bears in the data.
    std::string name;
    int w = 0, h = 0;
    int seed = 0;
    int border = 0;
};

// The picture is larger than w by h by the border on each of its sides: 2x8 with a border of 1 is
// stored as 4x10.
Bytes sprite_pixels(const SpriteSpec& s) {
    const int w = s.w + 2 * s.border, h = s.h + 2 * s.border;
    Bytes out(std::size_t(w) * h, 0);
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            // The remainder is 0 to 249, so with 1 added a pixel is 1 to 250 and never the 0 of
            // the border. With seed 1 the top-left pixel is 1 + 37 = 38, the one to its right 43
            // and the one below it 49. Wrong columns, rows and turns thus change what is read
            // back.
            out[std::size_t(y + s.border) * w + x + s.border] = static_cast<std::uint8_t>(1 + (s.seed * 37 + x * 5 + y * 11) % 250);
        }
    }
    return out;
}

// The pixels the atlas must hold for it: without --trim, the border too.
Bytes kept_pixels(const SpriteSpec& s, bool trim) {
    // As the sprite's own pixels are never 0, trimming has to stop exactly at the border, and the
    // same sprite built without one is what must remain.
    if (!trim) return sprite_pixels(s);
    SpriteSpec bare = s;
    bare.border = 0;
    return sprite_pixels(bare);
}

void write_sprite(const ScratchDir& dir, const SpriteSpec& s, const Bytes& rgb) {
    const Bytes pixels = sprite_pixels(s);
    const int w = s.w + 2 * s.border, h = s.h + 2 * s.border;
    // The length is looked at first, so that the start of the last four letters does not wrap
    // below zero on a short name.
    if (s.name.size() > 4 && s.name.substr(s.name.size() - 4) == ".pcx") {
        dir.write(s.name, art::pcx_file(w, h, pixels.data(), rgb.data()));
    } else {
        dir.write(s.name, indexed_png(w, h, pixels.data(), rgb.data()));
    }
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The frame's pixels out of the atlas, turned back when it was stored turned (a
// quarter clockwise: the sprite's top row is the stored right column).
Bytes frame_pixels(const IndexedPng& atlas, const ReadFrame& f) {
    // The result has the sprite's own width and height whichever way it lies in the atlas, so it
    // can be compared directly with what sprite_pixels made.
    Bytes out(std::size_t(f.w) * f.h);
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            // Row y of a turned sprite is a column counted from the right, and x runs down it. For
            // a 2x8 sprite stored as 8x2, pixel 0,0 lies 7 columns in on the first row, and pixel
            // 1,7 at the left end of the second.
            const int ax = f.rotated ? f.x + (f.h - 1 - y) : f.x + x;
            const int ay = f.rotated ? f.y + x : f.y + y;
            out[std::size_t(y) * f.w + x] = atlas.indices[std::size_t(ay) * atlas.width + ax];
        }
    }
    return out;
}

struct Box {
    int x, y, w, h;
};

// The data gives a frame's width and height as the sprite has them, before any turn, so they
// change places for a turned one. `grow` is added on all four sides: 3x8 turned, with an extrusion
// of 1, takes 10x5.
Box stored_box(const ReadFrame& f, int grow) {
    const int w = f.rotated ? f.h : f.w, h = f.rotated ? f.w : f.h;
    return {f.x - grow, f.y - grow, w + 2 * grow, h + 2 * grow};
}

// The far edges are not part of a box, so two that only touch do not overlap: 4 wide at 0 and a
// neighbour at 4 pass, as 4 < 4 is false.
bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Taking 1 away flips the lowest set bit and those below it, so the two share no bit only when
// there was just one: 8 & 7 is 0, 6 & 5 is 4. Zero would pass that test and is ruled out first.
bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The word after the option, or `none` where the option is absent or the last word. A value joined
// with an equals sign is not found, so the cases give option and value as two words.
std::string option_value(const std::vector<std::string>& options, const std::string& name, const std::string& none) {
    const auto at = std::find(options.begin(), options.end(), name);
    return at == options.end() || at + 1 == options.end() ? none : *(at + 1);
}

bool has_flag(const std::vector<std::string>& options, const std::string& name) {
    return std::find(options.begin(), options.end(), name) != options.end();
}

// What a case expects beyond the rules that hold for every atlas; those are checked by the test
// itself.
struct PackCase {
    const char* name;
    std::vector<SpriteSpec> sprites;
    std::vector<std::string> options;  // after pack SPRITES... -o atlas_{page}.png --data atlas_{page}.json
    int pages = 1;
    int rotated = 0;          // frames stored turned
    // Below zero means one place for each sprite. A case sets it where sprites share places, or to
    // say outright that they do not.
    int places = -1;          // distinct places, when not one a sprite
    // Looked at only for a single page; empty leaves the size to the packer.
    std::vector<int> size{};  // the single page's size, where the case fixes it
};

void PrintTo(const PackCase& c, std::ostream* out) { *out << c.name; }

class Pack : public ::testing::TestWithParam<PackCase> {};

TEST_P(Pack, EveryFrameHoldsItsSpriteAndTheRestIsTransparent) {
    const PackCase& c = GetParam();
    ScratchDir dir;
    // One palette serves all the sprites, as without --palette a second one would be refused.
    const Bytes rgb = palette_of(3);
    std::vector<std::string> args = {"pack"};
    // The frames may come in any order and on any page, so each is matched with its sprite by
    // name.
    std::map<std::string, SpriteSpec> by_name;
    for (const SpriteSpec& s : c.sprites) {
        write_sprite(dir, s, rgb);
        args.push_back(s.name);
        by_name[s.name] = s;
    }
    args.insert(args.end(), {"-o", "atlas_{page}.png", "--data", "atlas_{page}.json"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The test reads the case's own options, with 0 standing for one not given, so what it expects
    // cannot drift from what it asked for.
    const int extrude = std::stoi(option_value(c.options, "--extrude", "0"));
    const int padding = std::stoi(option_value(c.options, "--padding", "0"));
    const int transparent = std::stoi(option_value(c.options, "--transparent", "0"));
    const bool trim = has_flag(c.options, "--trim");

    Bytes first_atlas;
    // The second run writes over the files of the first and must give the same bytes, so the order
    // of packing may not hang on chance. What is read below are the files of the second run.
    for (int run = 0; run < 2; ++run) {
        const RunResult r = run_cutter(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (run == 0) first_atlas = dir.read("atlas_0.png");
        EXPECT_TRUE(bytes_match(dir.read("atlas_0.png"), first_atlas)) << "the same bytes every run";
    }
    std::size_t frames_seen = 0;
    int rotated = 0;
    // Gathered over all pages, to be counted against the places the case expects.
    std::vector<std::pair<int, Box>> places;  // page and box, distinct
    // Goes one page past the last: at that number the atlas must not exist, so too many pages fail
    // as well as too few.
    for (int page = 0; page < c.pages + 1; ++page) {
        const std::string png_name = "atlas_" + std::to_string(page) + ".png";
        if (page == c.pages) {
            EXPECT_FALSE(dir.exists(png_name)) << "more pages than " << c.pages;
            break;
        }
        SCOPED_TRACE(png_name);
        const auto atlas = read_indexed_png(dir.file(png_name));
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->rgb, rgb) << "the palette as the sprites have it";
        // Alpha is kept for the indices up to the transparent one and for none after it: with
        // index 7 there are 8 values, and the last is 0.
        ASSERT_EQ(atlas->alpha.size(), std::size_t(transparent + 1)) << "tRNS up to the transparent index";
        EXPECT_EQ(atlas->alpha[transparent], 0);
        if (has_flag(c.options, "--power-of-two")) {
            EXPECT_TRUE(is_power_of_two(atlas->width) && is_power_of_two(atlas->height))
                << atlas->width << "x" << atlas->height;
        }
        if (!c.size.empty() && c.pages == 1) {
            EXPECT_EQ(std::vector<int>({atlas->width, atlas->height}), c.size);
        }
        const std::string data = text_of(dir.read("atlas_" + std::to_string(page) + ".json"));
        EXPECT_EQ(read_image(data), png_name);
        // Marks each pixel that some frame or its extrusion accounts for; what is left unmarked at
        // the end must be empty space.
        std::vector<bool> covered(atlas->indices.size(), false);
        std::vector<Box> page_boxes;
        for (const ReadFrame& f : read_frames(data)) {
            SCOPED_TRACE(f.name);
            ++frames_seen;
            rotated += f.rotated;
            ASSERT_EQ(by_name.count(f.name), 1u);
            const SpriteSpec& s = by_name[f.name];
            // The flag follows the option, not whether anything was cut away: with --trim a sprite
            // that has no border is marked trimmed too.
            EXPECT_EQ(f.trimmed, trim);
            // The source size is that of the sprite file, border included, even when the frame
            // holds less.
            EXPECT_EQ(std::vector<int>({f.source_w, f.source_h}), std::vector<int>({s.w + 2 * s.border, s.h + 2 * s.border}));
            // Where the kept pixels stood in the file. With a border of 2, trimmed, that is 2,2;
            // untrimmed, the frame starts at the file's own corner.
            EXPECT_EQ(std::vector<int>({f.source_x, f.source_y}), trim ? std::vector<int>({s.border, s.border})
                                                                         : std::vector<int>({0, 0}));
            // `stored` is where the sprite's pixels lie, turned if it was turned, and `outer` adds
            // the extrusion around them.
            const Box stored = stored_box(f, 0), outer = stored_box(f, extrude);
            // Has to end the test when it fails, since the reads below index the atlas from this
            // box with no check of their own.
            ASSERT_TRUE(outer.x >= 0 && outer.y >= 0 && outer.x + outer.w <= atlas->width &&
                        outer.y + outer.h <= atlas->height);
            EXPECT_TRUE(bytes_match(frame_pixels(*atlas, f), kept_pixels(s, trim), f.w));
            // each pixel of the extrusion repeats the nearest pixel of the frame's edge
            for (int y = outer.y; y < outer.y + outer.h; ++y) {
                for (int x = outer.x; x < outer.x + outer.w; ++x) {
                    // Clamping gives the nearest pixel inside the frame. For a frame 3 wide stored
                    // at 2, columns 0 and 1 read column 2, and columns 5 and 6 read column 4;
                    // inside the frame a pixel is compared with itself.
                    const int nx = std::clamp(x, stored.x, stored.x + stored.w - 1);
                    const int ny = std::clamp(y, stored.y, stored.y + stored.h - 1);
                    ASSERT_EQ(atlas->indices[std::size_t(y) * atlas->width + x],
                              atlas->indices[std::size_t(ny) * atlas->width + nx])
                        << "extrusion at " << x << "," << y;
                    covered[std::size_t(y) * atlas->width + x] = true;
                }
            }
            // Frames that share a place give the same box. It is kept once, or the check of the
            // padding below would find the place overlapping itself.
            bool known = false;
            for (const Box& b : page_boxes) {
                if (b.x == outer.x && b.y == outer.y && b.w == outer.w && b.h == outer.h) known = true;
            }
            if (!known) page_boxes.push_back(outer);
        }
        // padding apart: no place comes within `padding` pixels of another
        for (std::size_t a = 0; a < page_boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < page_boxes.size(); ++b) {
                // Growing one box of the pair is enough to demand the whole gap. With a padding of
                // 2, a place 4 wide at 0 reaches to 6: a neighbour at 6 passes and one at 5 fails.
                // With no padding this still shows that no two places overlap.
                const Box grown{page_boxes[a].x - padding, page_boxes[a].y - padding, page_boxes[a].w + 2 * padding,
                                page_boxes[a].h + 2 * padding};
                EXPECT_FALSE(overlap(grown, page_boxes[b])) << "places " << a << " and " << b;
            }
        }
        // The page goes with the box, so equal corners on two pages count as two places.
        for (const Box& b : page_boxes) places.push_back({page, b});
        for (std::size_t k = 0; k < covered.size(); ++k) {
            // Holds for the padding as well as for unused corners, since neither is marked as
            // covered.
            if (!covered[k]) {
                ASSERT_EQ(atlas->indices[k], transparent)
                    << "empty space at " << k % atlas->width << "," << k / atlas->width;
            }
        }
    }
    // Counted over all pages, so a sprite left out or given two frames changes the sum.
    EXPECT_EQ(frames_seen, c.sprites.size());
    EXPECT_EQ(rotated, c.rotated);
    EXPECT_EQ(places.size(), std::size_t(c.places >= 0 ? c.places : static_cast<int>(c.sprites.size())));
}

// Sizes run from 1 to 9 wide and 1 to 7 high in an uneven order: the first is 1x1, the next 6x4,
// then 2x7. The seed is the sprite's number, which sets its pixels apart from the others'.
std::vector<SpriteSpec> mixed(int count, int border = 0) {
    std::vector<SpriteSpec> out;
    for (int k = 0; k < count; ++k) {
        out.push_back({"s" + std::to_string(k) + ".png", 1 + (k * 5) % 9, 1 + (k * 3) % 7, k, border});
    }
    return out;
}

// The page sizes leave the packer little choice. A 2x8 sprite cannot stand on an 8x4 page, but
// turned it fills the page together with the 8x2 one. With an extrusion of 1, the 3x8 and 8x3
// sprites take 5x10 and 10x5: turned they fill 10x10 exactly, and unturned they need two pages. In
// the first dedupe case a, b and d hold the same pixels although d is a PCX, while e has the same
// seed but is a row shorter, so three places remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pack,
    ::testing::Values(
        PackCase{"one_sprite_is_its_own_size", {{"a.png", 5, 3, 1}}, {}, 1, 0, -1, {5, 3}},
        PackCase{"mixed_sizes", mixed(12), {}},
        PackCase{"padding_between", mixed(12), {"--padding", "2"}},
        PackCase{"padding_not_at_the_edges", {{"a.png", 4, 4, 1}}, {"--padding", "3"}, 1, 0, -1, {4, 4}},
        PackCase{"extrusion", mixed(10), {"--extrude", "2"}},
        PackCase{"extrusion_and_padding", mixed(10), {"--extrude", "1", "--padding", "1"}},
        PackCase{"extrusion_at_the_edges", {{"a.png", 3, 2, 1}}, {"--extrude", "2"}, 1, 0, -1, {7, 6}},
        PackCase{"power_of_two", mixed(9), {"--power-of-two"}},
        PackCase{"power_of_two_of_one", {{"a.png", 5, 3, 1}}, {"--power-of-two"}, 1, 0, -1, {8, 4}},
        PackCase{"pages_when_one_is_full",
                 {{"a.png", 8, 8, 1}, {"b.png", 8, 8, 2}, {"c.png", 8, 8, 3}, {"d.png", 4, 4, 4}},
                 {"--max-size", "8x8"}, 4},
        PackCase{"pages_with_padding_and_extrusion", mixed(8), {"--max-size", "12x12", "--padding", "1", "--extrude", "1"}, 4},
        PackCase{"turned_only_where_it_fits_no_other_way",
                 {{"tall.png", 2, 8, 1}, {"wide.png", 8, 2, 2}}, {"--max-size", "8x4", "--allow-rotation"}, 1, 1},
        PackCase{"no_turn_without_allow_rotation", {{"tall.png", 2, 8, 1}, {"wide.png", 8, 2, 2}}, {"--max-size", "8x10"}},
        PackCase{"turned_with_extrusion", {{"tall.png", 3, 8, 1}, {"wide.png", 8, 3, 2}},
                 {"--max-size", "10x10", "--allow-rotation", "--extrude", "1"}, 1, 1, -1, {10, 10}},
        PackCase{"not_turned_two_pages", {{"tall.png", 3, 8, 1}, {"wide.png", 8, 3, 2}},
                 {"--max-size", "10x10", "--extrude", "1"}, 2},
        PackCase{"trim_keeps_where_the_pixels_stood", mixed(6, 2), {"--trim"}},
        PackCase{"trim_turned", {{"tall.png", 2, 8, 1, 1}, {"wide.png", 8, 2, 2, 1}},
                 {"--trim", "--max-size", "8x4", "--allow-rotation"}, 1, 1},
        PackCase{"dedupe_shares_places",
                 {{"a.png", 4, 4, 1}, {"b.png", 4, 4, 1}, {"c.png", 3, 3, 2}, {"d.pcx", 4, 4, 1}, {"e.png", 4, 3, 1}},
                 {"--dedupe"}, 1, 0, 3},
        PackCase{"dedupe_after_trim", {{"a.png", 4, 4, 1, 0}, {"b.png", 4, 4, 1, 3}}, {"--dedupe", "--trim"}, 1, 0, 1},
        PackCase{"alike_without_dedupe_each_placed", {{"a.png", 4, 4, 1}, {"b.png", 4, 4, 1}}, {}, 1, 0, 2},
        PackCase{"transparent_index_of_its_own", mixed(5), {"--transparent", "7", "--padding", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sprites from the cuts of grid or detect, and from a cut list ----

TEST(PackFrom, TakesTheCutsOfDetectAndWritesNoneOfThem) {
    ScratchDir dir;
    const Bytes rgb = palette_of(5);
    // Index 0 is the background here, and the two blocks lie apart so that detect finds two
    // sprites.
    const int w = 12, h = 6;
    Bytes sheet(w * h, 0);
    for (int y = 1; y < 4; ++y) {
        for (int x = 1; x < 3; ++x) sheet[y * w + x] = 9;  // 2x3 at 1,1
    }
    for (int x = 6; x < 11; ++x) sheet[4 * w + x] = 4;  // 5x1 at 6,4
    dir.write("sheet.pcx", art::pcx_file(w, h, sheet.data(), rgb.data()));
    // The cut overlaps the first block on purpose: its lower row is 0, 9, 9. A cut can thus bring
    // background pixels into its frame.
    dir.write_text("cuts.txt", "cut sheet.pcx --rect 3x2+0+0 -o c/corner.png\n");
    // Cuts named by a command and by a list go into one atlas together.
    const RunResult r = run_cutter(dir, {"pack", "--from", "detect sheet.pcx -o d/{i}.png", "--list", "cuts.txt",
                                         "-o", "atlas.png", "--data", "atlas.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The outputs of those commands serve only as frame names; not even their folders may be made.
    EXPECT_FALSE(dir.exists("d"));
    EXPECT_FALSE(dir.exists("c"));
    const auto atlas = read_indexed_png(dir.file("atlas.png"));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->rgb, rgb);
    const std::vector<ReadFrame> frames = read_frames(text_of(dir.read("atlas.json")));
    ASSERT_EQ(frames.size(), 3u);
    // Matched by name, so no order of the frames is assumed. The first two are six pixels of 9 and
    // five of 4, the blocks without any background.
    const std::map<std::string, Bytes> want = {
        {"d/0.png", Bytes(6, 9)}, {"d/1.png", Bytes(5, 4)}, {"c/corner.png", Bytes({0, 0, 0, 0, 9, 9})}};
    for (const ReadFrame& f : frames) {
        ASSERT_EQ(want.count(f.name), 1u) << f.name;
        EXPECT_TRUE(bytes_match(frame_pixels(*atlas, f), want.at(f.name), f.w)) << f.name;
    }
}

// The pack line names files that do not exist when the run starts, so the list must hand it what
// the line before it cuts.
TEST(PackFrom, IsALineOfACutListReadingWhatEarlierLinesCut) {
    ScratchDir dir;
    const Bytes rgb = palette_of(2);
    Bytes sheet(8 * 4);
    // Each of the 32 pixels has its own index, 1 to 32, so a cell taken from the wrong place
    // cannot look right.
    for (std::size_t k = 0; k < sheet.size(); ++k) sheet[k] = static_cast<std::uint8_t>(k + 1);
    dir.write("sheet.png", indexed_png(8, 4, sheet.data(), rgb.data()));
    dir.write_text("l.txt", "grid sheet.png --cell 4x4 -o cells/{i}.png\npack cells/0.png cells/1.png -o a.png --data a.json\n");
    const RunResult r = run_cutter(dir, {"run", "l.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto atlas = read_indexed_png(dir.file("a.png"));
    ASSERT_TRUE(atlas);
    for (const ReadFrame& f : read_frames(text_of(dir.read("a.json")))) {
        // The second cell starts at column 4 of the sheet, the first at column 0.
        const int col = f.name == "cells/0.png" ? 0 : 4;
        Bytes want;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) want.push_back(sheet[y * 8 + col + x]);
        }
        EXPECT_TRUE(bytes_match(frame_pixels(*atlas, f), want, 4)) << f.name;
    }
}

TEST(PackFrom, TakesTheTransparentIndexOfItsRun) {
    ScratchDir dir;
    const Bytes rgb = palette_of(2);
    // Four pixels of 9 and three of 8: neither sprite holds 5 or 6, the two transparent indices
    // asked for below.
    const Bytes a(4, 9), b(3, 8);
    dir.write("a.png", indexed_png(2, 2, a.data(), rgb.data()));
    dir.write("b.png", indexed_png(3, 1, b.data(), rgb.data()));
    // The first line names no index and takes the 5 given to the run; the second gives its own 6,
    // which goes before the run's.
    dir.write_text("l.txt", "pack a.png b.png -o o.png\npack a.png b.png --transparent 6 -o p.png\n");
    const RunResult r = run_cutter(dir, {"run", "l.txt", "--transparent", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [name, index] : {std::pair{"o.png", 5}, std::pair{"p.png", 6}}) {
        const auto atlas = read_indexed_png(dir.file(name));
        ASSERT_TRUE(atlas);
        ASSERT_EQ(atlas->alpha.size(), std::size_t(index + 1)) << name;
        EXPECT_EQ(atlas->alpha[index], 0);
        const std::size_t empty = std::count(atlas->indices.begin(), atlas->indices.end(), index);
        // The sprites account for 4 + 3 = 7 pixels, so all others in the atlas must be the
        // transparent index.
        EXPECT_EQ(empty + 7, atlas->indices.size()) << name << ": the empty space is its transparent index";
    }
}

TEST(PackData, TagsPivotsAndDurationsAsForASheet) {
    ScratchDir dir;
    const Bytes rgb = palette_of(2);
    // Six pixels of one index serve as both the 2x3 and the 3x2 sprite.
    const Bytes px(6, 3);
    dir.write("a.png", indexed_png(2, 3, px.data(), rgb.data()));
    dir.write("b.png", indexed_png(3, 2, px.data(), rgb.data()));
    // The tag takes two frames, so it runs from 0 to 1. The pivot is given in pixels but written
    // as a share of the sprite: 1px of the 2x3 sprite is 0.5 across and a third down.
    const RunResult r = run_cutter(dir, {"pack", "a.png", "b.png", "--tags", "walk:2:pingpong", "--pivot", "1px,1px",
                                         "--duration", "80", "-o", "o.png", "--data", "-", "--data-format",
                                         "aseprite-hash"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& line : {std::string("{\"name\": \"walk\", \"from\": 0, \"to\": 1, \"direction\": \"pingpong\"}"),
                                     std::string("\"pivot\": {\"x\": 0.5, \"y\": 0.3333333333333333}"),
                                     std::string("\"duration\": 80\n"), std::string("\"image\": \"o.png\"")}) {
        // Looks for pieces of the text, as only these values matter here and not how the rest is
        // laid out.
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
}

// ---- palettes: one for all, or mapped by exact colour ----

TEST(PackPalette, AForeignPaletteIsMappedByExactColour) {
    ScratchDir dir;
    const Bytes rgb = palette_of(3);
    // b's palette holds a's colours at other indices: index i of b is a's 255 - i
    Bytes reversed(768);
    for (int i = 0; i < 256; ++i) std::copy_n(rgb.begin() + (255 - i) * 3, 3, reversed.begin() + i * 3);
    const Bytes a = {1, 2, 3, 4};
    // Index i here has the colour of 255 - i in the other palette, so 10, 200 and 254 become 245,
    // 55 and 1. Going by colour, index 0 would become 255, but as the transparent index it is left
    // alone.
    const Bytes b = {10, 0, 200, 254};
    dir.write("a.png", indexed_png(2, 2, a.data(), rgb.data()));
    dir.write("b.png", indexed_png(2, 2, b.data(), reversed.data()));
    // Given for its palette alone; its one pixel plays no part.
    dir.write("pal.pcx", art::pcx_file(1, 1, a.data(), rgb.data()));

    // Without --palette two different palettes are refused, even though they hold the same
    // colours, and no atlas is left behind.
    const RunResult refused = run_cutter(dir, {"pack", "a.png", "b.png", "-o", "atlas.png"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kelmosa-cut: b.png: its palette is not the one of a.png; give --palette FILE to map its colours\n");
    EXPECT_FALSE(dir.exists("atlas.png"));

    const RunResult r = run_cutter(dir, {"pack", "a.png", "b.png", "--palette", "pal.pcx", "-o", "atlas.png", "--data", "atlas.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto atlas = read_indexed_png(dir.file("atlas.png"));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->rgb, rgb);
    for (const ReadFrame& f : read_frames(text_of(dir.read("atlas.json")))) {
        // b's colours at a's indices; its transparent index 0 stays 0
        const Bytes want = f.name == "a.png" ? a : Bytes({245, 0, 55, 1});
        // The first sprite uses the given palette already, so mapping must leave its indices as
        // they were.
        EXPECT_TRUE(bytes_match(frame_pixels(*atlas, f), want, 2)) << f.name;
    }
}

TEST(PackPalette, AColourNotInThePaletteNamesTheSprite) {
    ScratchDir dir;
    Bytes rgb = palette_of(3);
    Bytes other = rgb;
    other[6 * 3] = 1, other[6 * 3 + 1] = 2, other[6 * 3 + 2] = 3;  // a colour no entry of rgb holds
    // Makes sure the test tests something: were 1,2,3 also at another index, the colour would be
    // found there and the pack would succeed.
    for (int i = 0; i < 256; ++i) ASSERT_FALSE(i != 6 && rgb[i * 3] == 1 && rgb[i * 3 + 1] == 2 && rgb[i * 3 + 2] == 3);
    // The second pixel uses the changed entry 6, the one the message has to name; entry 5 is the
    // same in both palettes.
    const Bytes px = {5, 6};
    dir.write("a.png", indexed_png(2, 1, px.data(), rgb.data()));
    dir.write("b.png", indexed_png(2, 1, px.data(), other.data()));
    dir.write("pal.png", indexed_png(2, 1, px.data(), rgb.data()));
    const RunResult r = run_cutter(dir, {"pack", "a.png", "b.png", "--palette", "pal.png", "-o", "atlas.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelmosa-cut: b.png: colour #010203 (index 6) is not in pal.png\n");
    EXPECT_FALSE(dir.exists("atlas.png"));
}

TEST(PackPalette, SpriteFilesTakeTheGivenPaletteAndAPcxAtlasHoldsIt) {
    ScratchDir dir;
    const Bytes rgb = palette_of(4);
    // Width and height as two bytes each, the low byte first, then the pixels: 3x1 holding 7, 8
    // and 9. There is no palette in it.
    dir.write("a.spr", Bytes({3, 0, 1, 0, 7, 8, 9}));
    dir.write("pal.pcx", art::pcx_file(1, 1, rgb.data(), rgb.data()));
    // The sprite has no palette to give and none was named, so there is nothing to write into the
    // PCX.
    const RunResult none = run_cutter(dir, {"pack", "a.spr", "-o", "atlas.pcx"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "kelmosa-cut: atlas.pcx: the sprites have no palette (sprite files); give --palette FILE\n");
    const RunResult r = run_cutter(dir, {"pack", "a.spr", "--palette", "pal.pcx", "-o", "atlas.pcx", "--data", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The helper reads only PNGs, so the atlas is turned into one first; the check of its palette
    // and pixels leans on convert keeping both.
    const RunResult back = run_cutter(dir, {"convert", "atlas.pcx", "-o", "back.png"});
    ASSERT_EQ(back.status, 0) << back.err;
    const auto atlas = read_indexed_png(dir.file("back.png"));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->rgb, rgb);
    EXPECT_TRUE(bytes_match(atlas->indices, Bytes({7, 8, 9}), 3));
    EXPECT_EQ(read_image(r.out), "atlas.pcx");
}

// ---- errors: one line, nothing written ----

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // after pack
    std::string line;
    // The usual failure; the cases where the words of the command are wrong give 2.
    int status = 1;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class PackErrors : public ::testing::TestWithParam<ErrorCase> {};

// One folder serves all the cases: sound sprites, an empty one and two faulty lists. Each case
// picks what it needs through its arguments.
TEST_P(PackErrors, AreOneLineAndWriteNothing) {
    const ErrorCase& c = GetParam();
    ScratchDir dir;
    const Bytes rgb = palette_of(1);
    // Two sprites of 4x4 need two pages of 6x6, as 4 + 4 is more than 6; the third, 20 wide, is
    // too wide for a page of 16x16.
    for (const auto& [name, w, h] : {std::tuple{"a.png", 4, 4}, std::tuple{"b.png", 4, 4}, std::tuple{"big.png", 20, 3}}) {
        const Bytes px(std::size_t(w) * h, 5);
        dir.write(name, indexed_png(w, h, px.data(), rgb.data()));
    }
    // Four zero bytes are a sprite file of no width and no height.
    dir.write("empty.spr", Bytes({0, 0, 0, 0}));
    dir.write_text("gone_picture.txt", "cut gone.pcx --box 0,0,1,1 -o c.spr\n");
    dir.write_text("bad_line.txt", "cut a.png --rect 2x2+0+0 -o c.spr\ngrid a.png -o c/{i}.png\n");
    std::vector<std::string> args = {"pack"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_cutter(dir, args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "kelmosa-cut: " + c.line + "\n");
    // The atlas is looked for both under its plain name and as page 0, since the cases use either.
    EXPECT_FALSE(dir.exists("o.png"));
    EXPECT_FALSE(dir.exists("o_0.png"));
    EXPECT_FALSE(dir.exists("d.json"));
}

// The sizes sit just past what fits: 4x4 with an extrusion of 1 is 6 wide on a page 5 wide, and a
// tag of 3 frames meets only 2. The same faulty grid command ends with 2 when given through
// --from, and with 1 when it stands in a list, where the message names the list and the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackErrors,
    ::testing::Values(
        ErrorCase{"no_sprites", {"-o", "o.png"}, "pack: give sprites: files, --from COMMAND or --list CUTLIST", 2},
        ErrorCase{"atlas_not_a_picture", {"a.png", "-o", "o.spr"}, "o.spr: an atlas is a .png, .pcx, .bmp or .gif", 2},
        ErrorCase{"needs_pages", {"a.png", "b.png", "--max-size", "6x6", "-o", "o.png"},
                  "o.png: the sprites need 2 pages of at most 6x6: put {page} in the atlas's name"},
        ErrorCase{"data_needs_pages", {"a.png", "b.png", "--max-size", "6x6", "-o", "o_{page}.png", "--data", "d.json"},
                  "d.json: the sprites need 2 pages: put {page} in the data's name too"},
        ErrorCase{"too_large_for_a_page", {"a.png", "big.png", "--max-size", "16x16", "-o", "o.png"},
                  "big.png: 20x3 with its extrusion does not fit a page of 16x16; --max-size raises it"},
        ErrorCase{"too_large_with_extrusion", {"a.png", "--extrude", "1", "--max-size", "5x8", "-o", "o.png"},
                  "a.png: 4x4 with its extrusion does not fit a page of 5x8; --max-size raises it"},
        ErrorCase{"tags_on_pages",
                  {"a.png", "b.png", "--max-size", "6x6", "-o", "o_{page}.png", "--data", "d_{page}.json", "--tags", "x:1"},
                  "--tags: tags take the frames of one page only"},
        ErrorCase{"tags_past_the_frames", {"a.png", "b.png", "-o", "o.png", "--data", "d.json", "--tags", "x:3"},
                  "--tags: \"x:3\" runs past the last of the 2 frames", 2},
        ErrorCase{"given_twice", {"a.png", "a.png", "-o", "o.png"}, "a.png: given twice; each sprite's name is its frame's"},
        ErrorCase{"empty_sprite", {"empty.spr", "a.png", "-o", "o.png"}, "empty.spr: an empty sprite has no pixels to pack"},
        ErrorCase{"missing_sprite", {"a.png", "gone.png", "-o", "o.png"}, "gone.png: no such file"},
        ErrorCase{"field_other_than_page", {"a.png", "-o", "o_{i}.png"}, "o_{i}.png: the only field of an atlas's name is {page}", 2},
        ErrorCase{"padding_negative", {"a.png", "--padding=-1", "-o", "o.png"}, "--padding: must be at least 0", 2},
        ErrorCase{"extrude_not_a_number", {"a.png", "--extrude", "x", "-o", "o.png"},
                  "--extrude: expected a count of pixels, not \"x\"", 2},
        ErrorCase{"max_size_past_a_picture", {"a.png", "--max-size", "20000x8", "-o", "o.png"},
                  "--max-size: a page is at most 16384 pixels a side", 2},
        ErrorCase{"from_a_run", {"--from", "run l.txt", "-o", "o.png"}, "--from: give a cut list with --list, not run", 2},
        ErrorCase{"from_a_pack", {"--from", "pack a.png -o x.png", "-o", "o.png"}, "--from: a pack cannot take another's atlas", 2},
        ErrorCase{"from_a_raw_cut", {"--from", "cut a.png --rect 2x2+0+0 -o c.raw", "-o", "o.png"},
                  "c.raw: a .raw has no size to pack; name the sprites .png, .pcx or .spr"},
        ErrorCase{"data_field_other_than_page", {"a.png", "-o", "o.png", "--data", "d_{i}.json"},
                  "d_{i}.json: the only field of an atlas's name is {page}", 2},
        ErrorCase{"printed_data_on_pages", {"a.png", "b.png", "--max-size", "6x6", "-o", "o_{page}.png", "--data", "-"},
                  "-: the sprites need 2 pages: put {page} in the data's name too"},
        // a cut list's failures name the list and its line once
        ErrorCase{"list_missing", {"--list", "gone.txt", "-o", "o.png"}, "gone.txt: no such file"},
        ErrorCase{"list_names_a_missing_picture", {"--list", "gone_picture.txt", "-o", "o.png"},
                  "gone_picture.txt:1: gone.pcx: no such file"},
        ErrorCase{"list_with_a_bad_line", {"--list", "bad_line.txt", "-o", "o.png"},
                  "bad_line.txt:2: grid: give one of --cell and --count"},
        ErrorCase{"from_a_bad_command", {"--from", "grid a.png -o c/{i}.png", "-o", "o.png"}, "--from: grid: give one of --cell and --count", 2},
        ErrorCase{"from_writes_no_pictures", {"--from", "grid a.png --cell 2x2 --data d.json", "-o", "o.png"},
                  "pack: no sprites: the commands given write no pictures"},
        ErrorCase{"more_sprites_than_allowed", {"a.png", "b.png", "--max-outputs", "1", "-o", "o.png"},
                  "pack: would pack more than 1 sprites; --max-outputs raises the limit"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
