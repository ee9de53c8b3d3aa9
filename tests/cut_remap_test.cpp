// kelmosa-cut remap end to end: a picture's colours onto a palette's indices, read
// back from the PNG it writes; and the palette files it reads and writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/bytes_match.h"
#include "support/colour_bmp.h"
#include "support/colour_png.h"
#include "support/png_reader.h"
#include "support/run_binary.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The palette remapped onto: red twice, at 1 and 3.
const char* const PALETTE_GPL =
    "GIMP Palette\nName: six\n#\n0 0 0 black\n255 0 0 red\n0 0 255 blue\n255 0 0 red again\n"
    "255 255 255 white\n0 255 0 green\n";

// Writes every input that a case may name. The palette's entries are 0 black, 1 red, 2 blue, 3 red
// again, 4 white and 5 green, and the expected indices follow from that order.
void write_inputs(const ScratchDir& dir) {
    dir.write_text("pal.gpl", PALETTE_GPL);
    // RGB, every colour in the palette
    const Bytes exact = {255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    // The pixel list is RGBA for both helpers, here red, blue, white and black. The last argument
    // says what is stored of it: false leaves the alpha out of the PNG, and 24 or 32 is the BMP's
    // bits a pixel.
    dir.write("exact.png", colour_png(4, 1, exact, false));
    dir.write("exact.bmp", colour_bmp(4, 1, exact, 24));
    dir.write("exact32.bmp", colour_bmp(4, 1, exact, 32));
    // RGBA, near the palette's colours; the last pixel transparent black
    dir.write("near.png", colour_png(4, 1, {250, 10, 10, 255, 10, 10, 240, 255, 240, 250, 245, 255, 0, 0, 0, 0}, true));
    // indexed: 7 is a colour of its own, 1 red, 2 blue
    Bytes rgb(768);
    const std::uint8_t own[] = {0, 0, 0, 255, 0, 0, 0, 0, 255};
    std::copy(std::begin(own), std::end(own), rgb.begin());
    // Entry 7 starts at byte 7 * 3 = 21. Its colour 1,2,3 is not in pal.gpl, so these pixels can
    // only come through when index 7 is locked.
    rgb[21] = 1, rgb[22] = 2, rgb[23] = 3;
    const std::uint8_t pixels[] = {7, 1, 2, 7};
    dir.write("ix.pcx", art::pcx_file(4, 1, pixels, rgb.data()));
    // a sprite's indices, whose colours only a palette given beside it says
    dir.write("s.spr", Bytes({2, 0, 1, 0, 1, 2}));
    dir.write_text("sprite.gpl", "GIMP Palette\n0 0 0\n0 0 255\n255 0 0\n");
}

struct RemapCase {
    const char* name;
    std::vector<std::string> args;  // after "remap"
    Bytes indices;                  // of out.png; empty when it fails
    std::vector<std::pair<int, std::array<int, 3>>> entries;  // palette entries out.png holds
    int status = 0;
    std::string error;  // the whole of standard error, when it fails
};

// A case that must succeed. Entries are listed only where the case is about the palette written,
// and an empty list checks no colours.
RemapCase maps(const char* name, std::vector<std::string> args, Bytes indices,
               std::vector<std::pair<int, std::array<int, 3>>> entries = {}) {
    return {name, std::move(args), std::move(indices), std::move(entries), 0, ""};
}
// A case that must fail. The error is the whole of standard error with its closing newline, and no
// indices are given because out.png must not exist.
RemapCase fails(const char* name, std::vector<std::string> args, int status, std::string error) {
    return {name, std::move(args), {}, {}, status, std::move(error)};
}

// googletest finds this by its signature and prints the case's name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const RemapCase& c, std::ostream* out) { *out << c.name; }

class Remap : public ::testing::TestWithParam<RemapCase> {};

TEST_P(Remap, MapsAsAsked) {
    const RemapCase& c = GetParam();
    ScratchDir dir;
    write_inputs(dir);
    std::vector<std::string> args = {"remap"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The target and the output are added behind the case's own arguments, so a case may put its
    // options before or after the input file.
    args.insert(args.end(), {"--to", "pal.gpl", "-o", "out.png"});
    const RunResult r = run_cutter(dir, args);
    ASSERT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.err, c.error);
        EXPECT_FALSE(dir.exists("out.png"));
        return;
    }
    const auto png = read_indexed_png(dir.file("out.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->indices, c.indices);
    // The palette written has all 256 entries although pal.gpl names six. The size is asserted
    // first because the loop below indexes into it.
    ASSERT_EQ(png->rgb.size(), 768u);
    for (const auto& [index, colour] : c.entries) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(png->rgb[index * 3 + k], colour[k]) << "entry " << index;
    }
}

const std::array<int, 3> RED = {255, 0, 0}, BLUE = {0, 0, 255}, WHITE = {255, 255, 255};

// The four exact pixels are red, blue, white and black, so 1, 2, 4, 0 is the plain answer.
// --prefer 3-5 and --reserve 1 both move red to its second place, 3. The swaps run in order: 1:2
// puts red at 2 and blue at 1, then 2:4 puts red at 4 and white at 2, giving 4, 1, 2, 0. --reserve
// 0-5 covers all six entries and leaves nothing to map to.
INSTANTIATE_TEST_SUITE_P(
    Cases, Remap,
    ::testing::Values(
        maps("exact colours take the lowest index holding them", {"exact.png"}, {1, 2, 4, 0}, {{1, RED}, {3, RED}}),
        maps("a 24-bit BMP is read as its colours", {"exact.bmp"}, {1, 2, 4, 0}, {{1, RED}, {3, RED}}),
        maps("a 32-bit BMP is read as its colours", {"exact32.bmp", "--prefer", "3-5"}, {3, 2, 4, 0}),
        maps("prefer takes the range first", {"exact.png", "--prefer", "3-5"}, {3, 2, 4, 0}),
        maps("nearest maps colours the palette lacks", {"near.png", "--nearest"}, {1, 2, 4, 0}),
        maps("reserve keeps the mapping out of a range", {"exact.png", "--reserve", "1"}, {3, 2, 4, 0}),
        maps("lock keeps indices and their colours",
             {"ix.pcx", "--lock", "7-7"}, {7, 1, 2, 7}, {{7, {1, 2, 3}}, {1, RED}}),
        maps("swaps exchange indices in pixels and palette, in order",
             {"--swap", "1:2", "--swap", "2:4", "exact.png"}, {4, 1, 2, 0}, {{1, BLUE}, {2, WHITE}, {4, RED}}),
        maps("alpha-to takes transparent pixels", {"near.png", "--nearest", "--alpha-to", "5"}, {1, 2, 4, 5}),
        fails("a colour not in the palette is an error naming where it first is", {"near.png"}, 1,
              "kelmosa-cut: near.png: 3 colours are not in the palette pal.gpl: #fa0a0a at 0,0, #0a0af0 at 1,0, "
              "#f0faf5 at 2,0; --nearest maps them to the nearest colour\n"),
        fails("lock needs indices", {"exact.png", "--lock", "1-2"}, 2,
              "kelmosa-cut: exact.png: --lock keeps indices, and this picture has none: it is true-colour\n"),
        fails("lock needs indices, which a 24-bit BMP has none of", {"exact.bmp", "--lock", "1-2"}, 2,
              "kelmosa-cut: exact.bmp: --lock keeps indices, and this picture has none: it is true-colour\n"),
        maps("a sprite's colours are those of --palette", {"s.spr", "--palette", "sprite.gpl"}, {2, 1}),
        fails("a sprite has no colours of its own", {"s.spr"}, 1,
              "kelmosa-cut: s.spr: a sprite file has no colours to map; give --palette FILE\n"),
        fails("no index left once reserved and locked", {"exact.png", "--reserve", "0-5"}, 2,
              "kelmosa-cut: pal.gpl: no index of the palette is left to map to\n"),
        fails("a range backwards", {"exact.png", "--reserve", "9-3"}, 2,
              "kelmosa-cut: --reserve: expected indices A-B from 0 to 255, A no more than B, not \"9-3\"\n")));

// A photograph-like picture needs its first unmapped colours named, not all of them.
TEST(Remap, ManyColoursNotInThePaletteAreCounted) {
    ScratchDir dir;
    dir.write_text("pal.gpl", PALETTE_GPL);
    Bytes rgba;
    // Forty colours that differ in red only, 01h to 28h, none of them in the palette. The message
    // names the first ten, up to #0a0709 at 9,0, and counts the other 30.
    for (int i = 0; i < 40; ++i) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i + 1), 7, 9, 255});
    dir.write("many.png", colour_png(40, 1, rgba, true));
    const RunResult r = run_cutter(dir, {"remap", "many.png", "--to", "pal.gpl", "-o", "out.pcx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("40 colours are not in the palette pal.gpl: #010709 at 0,0, #020709 at 1,0,"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("#0a0709 at 9,0 and 30 more; --nearest"), std::string::npos) << r.err;
}

// Every palette format written and read back keeps all 256 entries, duplicates
// included; a palette file is itself an input of `palette` and of remap's --to.
TEST(PaletteFiles, EveryFormatRoundTrips) {
    ScratchDir dir;
    Bytes rgb(768);
    // 37 and 3 share no factor with 256, so all 256 entries differ until the next line copies
    // entry 0 over entry 200. A format that merged or reordered colours would then show.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    std::copy_n(rgb.begin(), 3, rgb.begin() + 3 * 200);  // a duplicate entry
    const std::uint8_t pixel = 0;
    dir.write("src.pcx", art::pcx_file(1, 1, &pixel, rgb.data()));
    for (const char* ending : {".pal", ".gpl", ".hex", ".act"}) {
        const std::string name = std::string("p") + ending;
        ASSERT_EQ(run_cutter(dir, {"palette", "src.pcx", "-o", name}).status, 0) << name;
        // Whatever the format, it is read back into a .act, which is the bare 768 bytes and so
        // compares directly with the source palette.
        const RunResult back = run_cutter(dir, {"palette", name, "-o", "back.act"});
        ASSERT_EQ(back.status, 0) << name << ": " << back.err;
        EXPECT_TRUE(bytes_match(dir.read("back.act"), rgb)) << name;
        const RunResult remap = run_cutter(dir, {"remap", "src.pcx", "--to", name, "-o", "r.png"});
        ASSERT_EQ(remap.status, 0) << name << ": " << remap.err;
        EXPECT_EQ(read_indexed_png(dir.file("r.png"))->rgb, rgb) << name;
    }
}

struct PaletteTextCase {
    const char* name;
    const char* file;
    std::string content;
    Bytes first;  // the first entries read
    std::string error;
};

TEST(PaletteFiles, ReadsEachFormsOwnWays) {
    Bytes act(772, 0);
    // The count in bytes 768 and 769 is 1, so only 9, 8, 7 is a colour. The 6 in act[3] lies past
    // it and must come out as 0.
    act[0] = 9, act[1] = 8, act[2] = 7, act[3] = 6, act[768] = 0, act[769] = 1, act[770] = 0xFF, act[771] = 0xFF;
    const PaletteTextCase cases[] = {
        {"a hex list with and without #, blank and ; lines", "a.hex", "; mine\n#0a0b0c\n\nFFEEDD\r\n", {10, 11, 12, 255, 238, 221}, ""},
        {"a colour table with its count", "a.act", std::string(act.begin(), act.end()), {9, 8, 7, 0, 0, 0}, ""},
        {"JASC-PAL", "a.pal", "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}, ""},
        {"a bad hex line", "b.hex", "0a0b0c\n0a0b0\n", {}, "kelmosa-cut: b.hex:2: expected a colour as RRGGBB\n"},
        {"a table of the wrong length", "b.act", std::string(700, 'x'), {},
         "kelmosa-cut: b.act: a colour table (.act) is 768 or 772 bytes, not 700\n"},
    };
    for (const PaletteTextCase& c : cases) {
        ScratchDir dir;
        // The content goes in byte for byte, so the \r\n endings reach the reader as written.
        dir.write(c.file, Bytes(c.content.begin(), c.content.end()));
        const RunResult r = run_cutter(dir, {"palette", c.file, "-o", "out.act"});
        if (!c.error.empty()) {
            EXPECT_EQ(r.err, c.error) << c.name;
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const Bytes out = dir.read("out.act");
        ASSERT_EQ(out.size(), 768u) << c.name;
        // Only the entries a case lists are compared; the file written is full length, as asserted
        // above.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.first.size()), c.first) << c.name;
    }
}
}  // namespace
