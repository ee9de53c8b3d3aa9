// Pictures of other kinds opened by the editor: PNG, GIF, BMP and IFF files, known
// by their content, reach the program as the PCX of the same indices and palette;
// a PCX, a sprite and a file of no known kind reach it as they are; a picture of
// more colours than the screen's 256 is a name that cannot be opened, and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "formats/png/png_write.h"
#include "platform/host_support/file_notices.h"
#include "platform/services.h"
#include "support/bytes_match.h"
#include "support/colour_bmp.h"
#include "support/colour_png.h"
#include "support/png_reader.h"
#include "support/png_stream.h"
#include "support/run_binary.h"
#include "support/test_host.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const std::string& name) {
    std::ifstream in(fs::path(KELMOSA_FIXTURES) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture every encoder below wrote: 37x21 (an odd width, so the PCX pads its
// lines), its indices from the .pgm and its palette from the .act beside it.
constexpr int HAND_W = 37, HAND_H = 21;
struct Hand {
    Bytes pixels, rgb;
    Hand() {
        const Bytes pgm = fixture("pictures/pillow-8bit.gif.pgm");
        pixels.assign(pgm.end() - HAND_W * HAND_H, pgm.end());
        const Bytes act = fixture("pictures/pillow-8bit.gif.act");
        rgb.assign(act.begin(), act.begin() + 768);
    }
    Bytes pcx() const { return art::pcx_file(HAND_W, HAND_H, pixels.data(), rgb.data()); }
    Bytes png() const { return indexed_png(HAND_W, HAND_H, pixels.data(), rgb.data()); }
};

// The same picture in each kind, under names of the user's choosing: the kind is in
// the content, never the name.
void write_hands(const ScratchDir& dir) {
    const Hand hand;
    dir.write("hand.pcx", hand.pcx());
    dir.write("hand.png", hand.png());
    dir.copy_fixture("pictures/pillow-8bit.gif", "hand.gif");
    dir.copy_fixture("pictures/hand-top-down.bmp", "hand.bmp");
    dir.copy_fixture("pictures/hand-8planes.ilbm", "hand.lbm");
    dir.copy_fixture("pictures/hand.pbm", "HAND2.LBM");
    dir.copy_fixture("pictures/hand-8planes.ilbm", "hand-lbm.pcx");
}

std::string load(const std::string& typed) { return "tap L\nwait 100\ntype " + typed + "\\n\nwait 100\n"; }

// The events with the name typed at the prompt put back to another.
std::vector<std::string> renamed(std::vector<std::string> events, const std::string& name, const std::string& to) {
    for (std::string& e : events) {
        for (std::size_t at; (at = e.find(name)) != std::string::npos;) e.replace(at, name.size(), to);
    }
    return events;
}

// The title's own files beside the picture, so that its sprites open from the folder.
void copy_title_files(const ScratchDir& dir) {
    for (const auto& entry : fs::directory_iterator(KELMOSA_RUN_DIR)) {
        fs::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    }
}

std::string trace_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Loading a PCX after a title that opens its sprites gives the trace it always has.
TEST(EditorPictures, APcxAndTheTitlesSpritesTraceAsTheyAlwaysHave) {
    ScratchDir dir;
    copy_title_files(dir);
    dir.write("pic.pcx", Hand().pcx());
    const RunResult r = run_kelmosa(dir, SKIP_TITLE + load("pic.pcx") + QUIT);
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes want = fixture("editor/pcx_and_sprites.trace");
    EXPECT_EQ(trace_text(r.trace), std::string(want.begin(), want.end()));
}

TEST(EditorPictures, EachKindShowsAsThePcxDoes) {
    ScratchDir dir;
    write_hands(dir);
    const RunResult pcx = run_kelmosa(dir, SKIP_TITLE + load("hand.pcx") + "shot hand.pcx.png\n" + QUIT);
    ASSERT_EQ(pcx.status, 0) << pcx.err;
    const auto want = read_indexed_png(dir.file("hand.pcx.png"));
    ASSERT_TRUE(want.has_value());
    for (const std::string name : {"hand.png", "hand.gif", "hand.bmp", "hand.lbm", "HAND2.LBM", "hand-lbm.pcx"}) {
        const RunResult r = run_kelmosa(dir, SKIP_TITLE + load(name) + "shot " + name + ".png\n" + QUIT);
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        const auto got = read_indexed_png(dir.file(name + ".png"));
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_TRUE(bytes_match(got->indices, want->indices)) << name << ": the screen";
        EXPECT_TRUE(bytes_match(got->rgb, want->rgb)) << name << ": the palette";
        EXPECT_EQ(renamed(r.events(), name, "hand.pcx"), pcx.events()) << name;
    }
}

TEST(EditorPictures, APhotographIsANameThatCannotBeOpened) {
    ScratchDir dir;
    Bytes rgba;
    for (int i = 0; i < 3412; ++i) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 99, 255});
    }
    dir.write("photo.png", colour_png(3412, 1, rgba, true));
    const RunResult photo = run_kelmosa(dir, SKIP_TITLE + load("photo.png") + "shot photo.png.png\n" + QUIT);
    const RunResult missing = run_kelmosa(dir, SKIP_TITLE + load("nosuch.png") + "shot nosuch.png.png\n" + QUIT);
    ASSERT_EQ(photo.status, 0) << photo.err;
    const std::vector<std::string> events = photo.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "open photo.png missing"), events.end());
    EXPECT_EQ(events, renamed(missing.events(), "nosuch.png", "photo.png"));
    EXPECT_TRUE(bytes_match(read_indexed_png(dir.file("photo.png.png"))->indices,
                            read_indexed_png(dir.file("nosuch.png.png"))->indices));
}

// What the program reads of each file, through the machine's own file calls.
struct OpenCase {
    const char* name;
    Bytes file;
    Bytes read;  // all the program reads of it; empty: it does not open
};

Bytes read_all(const char* name) {
    FileHandle* file = open_file_read(name);
    if (file == nullptr) return {};
    Bytes out;
    for (std::uint8_t buffer[1000]; const std::size_t n = read_file(file, buffer, sizeof buffer);) {
        out.insert(out.end(), buffer, buffer + n);
    }
    // the program takes a PCX's palette from its last 768 bytes
    std::uint8_t palette[768] = {};
    seek_file(file, -768, SeekFrom::end);
    const std::size_t tail = read_file(file, palette, sizeof palette);
    EXPECT_TRUE(out.size() < 768 || bytes_match({palette, tail}, {out.data() + out.size() - 768, 768})) << name;
    EXPECT_EQ(write_file(file, "x", 1), 0u) << name << ": written while open for reading";
    EXPECT_TRUE(close_file(file)) << name;
    return out;
}

// The PCX kelmosa-cut writes of a picture fixture: its own readers, its own writer.
Bytes cutter_pcx(const std::string& fixture_name) {
    ScratchDir dir;
    dir.copy_fixture(fixture_name, "in");
    const RunResult r = run_cutter(dir, {"convert", "in", "-o", "out.pcx"});
    EXPECT_EQ(r.status, 0) << fixture_name << ": " << r.err;
    return dir.read("out.pcx");
}

TEST(EditorPictures, TheProgramReadsThePcxOfAPictureAndEverythingElseAsItIs) {
    const Hand hand;
    // a PNG whose header claims more than 16384 pixels a side, in a few bytes
    StreamedPng wide;
    wide.width = 20000;
    wide.height = 1;
    wide.row_of = [](int, std::vector<std::uint8_t>& row) { std::fill(row.begin(), row.end(), 0); };
    const Bytes too_wide = streamed_png(wide);
    // a sprite file whose first bytes read as a BMP's: exactly as long as its size
    // words say, so it is a sprite (0x4D42 = 19778 wide, 1 high)
    Bytes sprite_like_bmp(4 + 19778, 7);
    const std::uint8_t head[] = {'B', 'M', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0};
    std::copy(std::begin(head), std::end(head), sprite_like_bmp.begin());
    Bytes broken_png = hand.png();
    broken_png.resize(60);
    // three colours, in the order they first appear: red, white, blue
    const Bytes three_rgba = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255,
                              0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    const Bytes three = colour_png(3, 2, three_rgba, true);
    Bytes three_rgb(768, 0);
    const std::uint8_t three_colours[] = {255, 0, 0, 255, 255, 255, 0, 0, 255};
    std::copy(std::begin(three_colours), std::end(three_colours), three_rgb.begin());
    const std::uint8_t three_pixels[] = {0, 1, 2, 2, 0, 1};
    const OpenCase cases[] = {
        {"a PCX", hand.pcx(), hand.pcx()},
        {"an indexed PNG", hand.png(), hand.pcx()},
        {"a GIF", fixture("pictures/pillow-8bit.gif"), hand.pcx()},
        {"a BMP", fixture("pictures/hand-top-down.bmp"), hand.pcx()},
        {"an IFF ILBM", fixture("pictures/hand-8planes.ilbm"), hand.pcx()},
        {"an IFF PBM", fixture("pictures/hand.pbm"), hand.pcx()},
        {"a colour PNG of three colours", three, art::pcx_file(3, 2, three_pixels, three_rgb.data())},
        {"a 24-bit BMP of three colours", colour_bmp(3, 2, three_rgba, 24), art::pcx_file(3, 2, three_pixels, three_rgb.data())},
        {"a 32-bit BMP of three colours, in bit fields", colour_bmp(3, 2, three_rgba, 32, {0xFF0000, 0xFF00, 0xFF}),
         art::pcx_file(3, 2, three_pixels, three_rgb.data())},
        {"a grey PNG, its levels as indices", fixture("pictures/pillow-grey8.png"), cutter_pcx("pictures/pillow-grey8.png")},
        {"an animated GIF, its first frame", fixture("pictures/imagemagick-anim.gif"),
         cutter_pcx("pictures/imagemagick-anim.gif")},
        {"a BMP in RLE8", fixture("pictures/imagemagick-rle8.bmp"), cutter_pcx("pictures/imagemagick-rle8.bmp")},
        {"an OS/2 BMP", fixture("pictures/netpbm-os2.bmp"), cutter_pcx("pictures/netpbm-os2.bmp")},
        {"an ILBM of one plane", fixture("pictures/netpbm-1planes.ilbm"), cutter_pcx("pictures/netpbm-1planes.ilbm")},
        {"an ILBM with a mask", fixture("pictures/hand-mask.ilbm"), cutter_pcx("pictures/hand-mask.ilbm")},
        {"a PNG past 16384 a side", too_wide, too_wide},
        {"a TGA, which has no signature", fixture("pictures/pillow-type1.tga"), fixture("pictures/pillow-type1.tga")},
        {"a sprite that starts as a BMP does", sprite_like_bmp, sprite_like_bmp},
        {"a PNG cut short", broken_png, broken_png},
        {"text", {'h', 'i', '\n'}, {'h', 'i', '\n'}},
    };
    for (const OpenCase& c : cases) {
        ScratchDir dir;
        const CurrentFolder here(dir.path);
        dir.write("file", c.file);
        TestHost host;
        EXPECT_TRUE(bytes_match(read_all("file"), c.read)) << c.name;
        EXPECT_EQ(events_starting(host.events, "open"), std::vector<std::string>{"open file ok"}) << c.name;
    }
}

// A sprite file is the program's own, whatever its bytes: one named .spr that is also
// a whole BMP (or any picture) reaches the program as it is, in any case of its name.
TEST(EditorPictures, ASpriteFileIsNeverTakenForAPicture) {
    const Bytes bmp = fixture("pictures/hand-top-down.bmp");
    for (const char* name : {"bmp.spr", "BMP.SPR"}) {
        ScratchDir dir;
        const CurrentFolder here(dir.path);
        dir.write(name, bmp);
        TestHost host;
        EXPECT_TRUE(bytes_match(read_all(name), bmp)) << name;
    }
    ScratchDir dir;
    const CurrentFolder here(dir.path);
    dir.write("bmp.sprite", bmp);  // only the ending .spr names a sprite
    TestHost host;
    EXPECT_FALSE(bytes_match(read_all("bmp.sprite"), bmp));
}

// A file past 256 MiB is read as it is, without being read whole first.
TEST(EditorPictures, AHugeFileIsReadAsItIs) {
    ScratchDir dir;
    const CurrentFolder here(dir.path);
    dir.write("huge.png", Hand().png());
    fs::resize_file(dir.file("huge.png"), (std::uintmax_t{256} << 20) + 1);  // sparse: no room taken
    TestHost host;
    FileHandle* file = open_file_read("huge.png");
    ASSERT_NE(file, nullptr);
    std::uint8_t start[8] = {};
    EXPECT_EQ(read_file(file, start, sizeof start), sizeof start);
    EXPECT_TRUE(bytes_match({start, sizeof start}, {Hand().png().data(), 8}));
    close_file(file);
}

TEST(EditorPictures, APictureOfMoreThan256ColoursIsANameThatCannotBeOpened) {
    Bytes rgba;
    for (int i = 0; i < 3412; ++i) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 99, 255});
    }
    for (const auto& [name, file] : {std::pair<std::string, Bytes>{"photo.png", colour_png(3412, 1, rgba, true)},
                                     {"photo.bmp", colour_bmp(3412, 1, rgba, 24)},
                                     {"PHOTO32.BMP", colour_bmp(3412, 1, rgba, 32)}}) {
        ScratchDir dir;
        const CurrentFolder here(dir.path);
        dir.write(name, file);
        TestHost host;
        EXPECT_EQ(open_file_read(name.c_str()), nullptr) << name;
        EXPECT_EQ(events_starting(host.events, "open"), std::vector<std::string>{"open " + name + " missing"});
        ASSERT_EQ(host.file_lines.size(), 1u) << name;
        EXPECT_EQ(host.file_lines[0], name + " has 3,412 colours; KELMOSA shows up to 256: see kelmosa-cut remap");
    }
}
}  // namespace
