// kelmosa-cut with GIF, BMP, IFF and TGA pictures, as a user runs it: each read
// to its source's indices, every picture-writing command writing .bmp and .gif by
// name, a GIF's frames picked, `info`'s account, and --animate's GIFs frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "formats/pictures/picture_read.h"
#include "support/bytes_match.h"
#include "support/run_binary.h"
#include "support/sheet_rows.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Decodes a picture the cutter wrote, so that the tests compare indices and not file bytes. The
// format is worked out from the bytes and the name together; the reader's options stay at their
// defaults.
IndexedPicture read_picture_file(const ScratchDir& dir, const std::string& name) {
    const Bytes file = dir.read(name);
    const auto format = picture_format(file.data(), file.size(), name);
    EXPECT_TRUE(format.has_value()) << name;
    PictureReadOptions options;
    return read_indexed_picture(*format, file.data(), file.size(), options);
}

// The indices and palette the fixture script wrote beside a fixture.
struct Expected {
    int width = 0, height = 0;
    Bytes indices, palette;
};
// Parses the two side files by hand, so the expected values do not pass through the reader under
// test. They get fixed names in the scratch directory, which no output may share.
Expected expected(const ScratchDir& dir, const std::string& stem) {
    dir.copy_fixture("pictures/" + stem + ".pgm", "expected.pgm");
    dir.copy_fixture("pictures/" + stem + ".act", "expected.act");
    const Bytes pgm = dir.read("expected.pgm");
    Expected e;
    int maxval = 0, used = 0;
    const std::string head(pgm.begin(), pgm.begin() + 32);
    // %n stands right after the last number, so used stops at the end of maxval. For "P5 19 11
    // 255" it is 12: byte 12 is the one separator and the pixels start at 13, hence the + 1 below.
    // White space before %n would swallow pixels whose values look like blanks.
    std::sscanf(head.c_str(), "P5 %d %d %d%n", &e.width, &e.height, &maxval, &used);
    e.indices.assign(pgm.begin() + used + 1, pgm.end());
    const Bytes act = dir.read("expected.act");
    // Bytes 768 and 769 hold the number of colours, high byte first: 00h 10h is 16, which keeps 16
    // * 3 = 48 bytes. A bare 768-byte table has no such count and would not do here.
    e.palette.assign(act.begin(), act.begin() + (act[768] << 8 | act[769]) * 3);
    return e;
}

TEST(CutPictures, EachFormatIsReadToItsSourcesIndices) {
    struct Case {
        const char* fixture;
        std::vector<std::string> extra;
        // Base name of the expected .pgm and .act. Where an option picks frames it ends in the
        // frame's index or "all", because the right answer then depends on that option.
        const char* stem;
        const char* out;
    };
    const Case cases[] = {
        {"imagemagick-8bit.gif", {}, "imagemagick-8bit.gif", "o.bmp"},
        {"pillow-anim.gif", {"--frame-index", "1"}, "pillow-anim.gif.1", "o.png"},
        {"imagemagick-anim.gif", {"--all-frames"}, "imagemagick-anim.gif.all", "o.gif"},
        {"imagemagick-rle8.bmp", {}, "imagemagick-rle8.bmp", "o.gif"},
        {"hand-rle4.bmp", {}, "hand-rle4.bmp", "o.png"},
        {"netpbm-1bit.bmp", {}, "netpbm-1bit.bmp", "o.bmp"},
        {"netpbm-8planes.ilbm", {}, "netpbm-8planes.ilbm", "o.gif"},
        {"hand-mask.ilbm", {}, "hand-mask.ilbm", "o.bmp"},
        {"hand.pbm", {}, "hand.pbm", "o.png"},
        {"netpbm-type9.tga", {}, "netpbm-type9.tga", "o.bmp"},
        {"pillow-top-down.tga", {}, "pillow-top-down.tga", "o.gif"},
        {"netpbm-grey4.png", {}, "netpbm-grey4.png", "o.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture + std::string(" to ") + c.out);
        ScratchDir dir;
        // an IFF picture is known by its content, whatever its name; a TGA by its name
        const std::string name = std::string(c.fixture).find(".tga") != std::string::npos ? "in.tga" : "in.lbm";
        // The GIF, BMP and PNG fixtures go in as in.lbm too, so these cases also show that content
        // outweighs a misleading ending.
        dir.copy_fixture(std::string("pictures/") + c.fixture, name);
        std::vector<std::string> args{"convert", name, "-o", c.out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = run_cutter(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const Expected e = expected(dir, c.stem);
        const IndexedPicture p = read_picture_file(dir, c.out);
        ASSERT_EQ(p.width, e.width);
        ASSERT_EQ(p.height, e.height);
        EXPECT_TRUE(bytes_match(p.pixels, e.indices, p.width));
        // Only as many bytes as the source's palette has are compared; entries that the written
        // format holds beyond them are not checked.
        EXPECT_TRUE(bytes_match({p.palette.rgb.data(), e.palette.size()}, e.palette));
    }
}

// Every command that writes pictures writes a .bmp or a .gif by its name, in the
// sheet's palette.
TEST(CutPictures, EveryPictureWritingCommandWritesBmpAndGif) {
    // The 11 block and the 2 share row 1, so detect takes them as one line and orders it from the
    // left: d0 is the block at 1,1 although the 2 starts a row higher.
    const SheetRows rows{"....2.", ".11.2.", ".11...", "......", "...33."};
    struct Case {
        std::vector<std::string> args;  // {E} is the ending
        const char* output;
        int x, y, w, h;
    };
    const Case cases[] = {
        {{"cut", "s.pcx", "--rect", "3x2+1+1", "-o", "o{E}"}, "o", 1, 1, 3, 2},
        {{"grid", "s.pcx", "--cell", "3x2", "-o", "g{i}{E}"}, "g1", 3, 0, 3, 2},
        {{"detect", "s.pcx", "--background", "0", "-o", "d{i}{E}"}, "d0", 1, 1, 2, 2},
        {{"trim", "s.pcx", "-o", "t{E}"}, "t", 1, 0, 4, 5},
        {{"convert", "s.pcx", "-o", "c{E}"}, "c", 0, 0, 6, 5},
        {{"pack", "d0.pcx", "-o", "p{E}"}, "p", 1, 1, 2, 2},
    };
    for (const std::string ending : {".bmp", ".gif"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args.front() + " " + ending);
            ScratchDir dir;
            write_sheet(dir, "s.pcx", rows);
            // The pack case needs a sprite picture to read, so the block is cut to d0.pcx
            // beforehand. The detect case's own outputs end in .bmp or .gif and do not clash with
            // it.
            ASSERT_EQ(run_cutter(dir, {"detect", "s.pcx", "--background", "0", "-o", "d{i}.pcx"}).status, 0);
            std::vector<std::string> args = c.args;
            for (std::string& a : args) {
                // Puts the ending in place of the three characters {E}: "g{i}{E}" becomes
                // "g{i}.gif". The {i} stays for the cutter to fill in.
                if (const auto at = a.find("{E}"); at != std::string::npos) a.replace(at, 3, ending);
            }
            const RunResult r = run_cutter(dir, args);
            ASSERT_EQ(r.status, 0) << r.err;
            const IndexedPicture p = read_picture_file(dir, c.output + ending);
            ASSERT_EQ(p.width, c.w);
            ASSERT_EQ(p.height, c.h);
            EXPECT_TRUE(bytes_match(p.pixels, box_of(rows, c.x, c.y, c.w, c.h), p.width));
            // The whole palette is compared here, which relies on write_sheet giving its pictures
            // palette_of(3).
            EXPECT_TRUE(bytes_match(p.palette.rgb, palette_of(3)));
        }
    }
}

// Marking index 3 must not change the pixels, so the 3 in the lower left is still 3 afterwards.
// The plain run shows that nothing is marked unasked: the reader then reports -1.
TEST(CutPictures, TransparentMarksAGifsIndex) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx", {"12", "34"});
    ASSERT_EQ(run_cutter(dir, {"convert", "s.pcx", "--transparent", "3", "-o", "o.gif"}).status, 0);
    ASSERT_EQ(run_cutter(dir, {"convert", "s.pcx", "-o", "plain.gif"}).status, 0);
    EXPECT_EQ(read_picture_file(dir, "o.gif").transparent, 3);
    EXPECT_EQ(read_picture_file(dir, "o.gif").pixels, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(read_picture_file(dir, "plain.gif").transparent, -1);
}

TEST(CutPictures, InfoNamesTheFormatAndWhatItsReaderGuessed) {
    struct Case {
        const char* fixture;
        const char* as;
        std::vector<std::string> lines;
    };
    // With --all-frames the size is that of the frames laid side by side: 3 frames of width 19
    // give 57.
    const Case cases[] = {
        {"pillow-anim.gif", "a.gif",
         {"kind: GIF", "variant: GIF89a", "bits: 8", "frames: 3", "palette_entries: 256", "guessed: ", "width: 19"}},
        {"pillow-anim.gif", "a.gif --all-frames", {"frames: 3", "width: 57", "height: 11"}},
        {"hand-rle4.bmp", "r.bmp", {"kind: BMP", "variant: BMP, RLE4, bottom-up", "bits: 4", "palette_entries: 16"}},
        {"hand-24bit.bmp", "c.bmp",
         {"kind: BMP", "variant: BMP, uncompressed, bottom-up", "bits: 24", "frames: 1", "palette_entries: 0", "width: 3",
          "height: 2"}},
        {"hand-mask.ilbm", "m.lbm", {"kind: ILBM", "variant: IFF ILBM, ByteRun1, mask plane", "bits: 4"}},
        {"hand.pbm", "p.lbm", {"kind: PBM", "variant: IFF PBM, ByteRun1", "bits: 8"}},
        {"pillow-type9.tga", "t.tga", {"kind: TGA", "variant: TGA type 9, run-length, bottom-up", "frames: 1"}},
        {"netpbm-grey4.png", "g.png",
         {"kind: PNG", "colour_type: grey", "bits: 4", "frames: 1",
          "guessed: grey levels 0-15 taken as indices, a grey ramp as the palette", "indices_count: 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.as);
        ScratchDir dir;
        const std::string as(c.as);
        // The text may hold one option behind the file name: "a.gif --all-frames" splits at the
        // space. Without a space, find gives npos, substr takes everything, and name equals as, so
        // no argument is added.
        const std::string name = as.substr(0, as.find(' '));
        dir.copy_fixture(std::string("pictures/") + c.fixture, name);
        std::vector<std::string> args{"info", name};
        if (name != as) args.push_back(as.substr(as.find(' ') + 1));
        const RunResult r = run_cutter(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The newline on each side makes this a match of a whole line, so "bits: 4" is not found
        // inside a longer one.
        for (const std::string& line : c.lines) EXPECT_NE(r.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << r.out;
    }
}

// Frames count from 0, so 3 is the first index missing from a GIF of 3 frames, and 1 the first
// missing from a single picture. No failure may leave an o.pcx behind.
TEST(CutPictures, BadFramesAndDamagedFilesAreOneLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"convert", "a.gif", "--frame-index", "3", "-o", "o.pcx"}, 1, "kelmosa-cut: a.gif: it has 3 frames; there is no frame 3"},
        {{"convert", "s.pcx", "--frame-index", "1", "-o", "o.pcx"}, 1, "kelmosa-cut: s.pcx: it has 1 frame; there is no frame 1"},
        {{"convert", "cut.bmp", "-o", "o.pcx"}, 1, "kelmosa-cut: cut.bmp: its pixel data ends early: 10 of 21 rows"},
        {{"convert", "cut.tga", "-o", "o.pcx"}, 1, "kelmosa-cut: cut.tga: its run-length data ends early, at row 10 of 21"},
        {{"convert", "cut.gif", "-o", "o.pcx"}, 1, "kelmosa-cut: cut.gif: not a readable GIF: the file ends early"},
        {{"info", "cut.lbm"}, 1, "kelmosa-cut: cut.lbm: its BODY ends early, at row 3 of 21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ScratchDir dir;
        write_sheet(dir, "s.pcx", {"12", "34"});
        dir.copy_fixture("pictures/pillow-anim.gif", "a.gif");
        // each cut within its picture's data, about half way
        for (const auto& [fixture, name, keep] :
             {std::tuple{"netpbm-8bit.bmp", "cut.bmp", 1078 + 40 * 10 + 8}, std::tuple{"pillow-type9.tga", "cut.tga", 1100},
              std::tuple{"netpbm-8bit.gif", "cut.gif", 1200}, std::tuple{"netpbm-8planes.ilbm", "cut.lbm", 1000}}) {
            // All four damaged files are made for each case, whose arguments then pick one. The
            // BMP keeps 1078 bytes, ten rows of 40 and 8 bytes of an eleventh, 1486 in all, so its
            // message counts 10 of 21 rows.
            dir.copy_fixture(std::string("pictures/") + fixture, name);
            Bytes bytes = dir.read(name);
            bytes.resize(std::size_t(keep));
            dir.write(name, bytes);
        }
        const RunResult r = run_cutter(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_FALSE(dir.exists("o.pcx"));
    }
}

// The GIF's frames in order, each with its delay in hundredths of a second.
struct Animation {
    std::vector<IndexedPicture> frames;
    std::vector<int> delays;
};
// The number of frames is not known beforehand, so they are read one a call from 0 up until the
// reader throws. The delays come from a separate scan of the raw bytes.
Animation animation_of(const ScratchDir& dir, const std::string& name) {
    const Bytes file = dir.read(name);
    Animation a;
    PictureFacts facts;
    PictureReadOptions options;
    for (int k = 0;; ++k) {
        options.frame = k;
        // A PictureError is the normal way out of this endless loop. Damage halfway would end it
        // just the same, which is why callers assert the number of frames before they index them.
        try {
            a.frames.push_back(read_indexed_picture(PictureFormat::gif, file.data(), file.size(), options, &facts));
        } catch (const PictureError&) {
            break;
        }
    }
    // each frame's graphic control block: 21h F9h 04h, its flags, then the delay
    for (std::size_t at = 0; at + 6 <= file.size(); ++at) {
        // The delay is stored low byte first: 0Ch 00h gives 12.
        if (file[at] == 0x21 && file[at + 1] == 0xF9 && file[at + 2] == 4) a.delays.push_back(file[at + 4] | file[at + 5] << 8);
    }
    return a;
}

TEST(CutPictures, AnimateWritesTheFramesWithTheirTagsAndDurations) {
    const SheetRows rows{"1.2.3.4.", "11223344"};
    ScratchDir dir;
    write_sheet(dir, "s.pcx", rows);
    const RunResult r = run_cutter(dir, {"grid", "s.pcx", "--cell", "2x2", "--tags", "walk:3,back:1:reverse",
                                         "--duration", "120", "--animate", "all.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Animation all = animation_of(dir, "all.gif");
    ASSERT_EQ(all.frames.size(), 4u);
    // --duration is in milliseconds and a GIF's delay in hundredths of a second, so 120 gives 12.
    // The second run below gives no duration, and its frames get 10, which is 100 ms.
    EXPECT_EQ(all.delays, std::vector<int>(4, 12));
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(bytes_match(all.frames[std::size_t(k)].pixels, box_of(rows, k * 2, 0, 2, 2), 2)) << "frame " << k;
        EXPECT_TRUE(bytes_match(all.frames[std::size_t(k)].palette.rgb, palette_of(3)));
    }
    // one GIF a tag, in the tag's direction; pingpong shows neither end twice
    ASSERT_EQ(run_cutter(dir, {"grid", "s.pcx", "--cell", "2x2", "--tags", "walk:3:pingpong,back:1:reverse",
                               "--animate", "{tag}.gif"})
                  .status,
              0);
    const Animation walk = animation_of(dir, "walk.gif");
    // Cells in the order pingpong plays them. Ending on 0 again would show that cell twice running
    // once the animation loops.
    const int order[] = {0, 1, 2, 1};
    ASSERT_EQ(walk.frames.size(), 4u);
    EXPECT_EQ(walk.delays, std::vector<int>(4, 10));
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(bytes_match(walk.frames[std::size_t(k)].pixels, box_of(rows, order[k] * 2, 0, 2, 2), 2)) << k;
    }
    EXPECT_EQ(animation_of(dir, "back.gif").frames.size(), 1u);
}

TEST(CutPictures, AnimateSetsSpritesOfManySizesOnTheirPivot) {
    // three sprites on 0: 1x1, 3x2 and 1x3; their bottom centres stand still
    const SheetRows rows{"1.....3", "..222.3", "..222.3"};
    ScratchDir dir;
    write_sheet(dir, "s.pcx", rows);
    const RunResult r = run_cutter(dir, {"detect", "s.pcx", "--background", "0", "--transparent", "9", "--pivot",
                                         "0.5,1", "--animate", "a.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Animation a = animation_of(dir, "a.gif");
    // The tall 3 shares rows with both other sprites, so all three form one line and their left
    // edges give the order: 1, 2, 3.
    ASSERT_EQ(a.frames.size(), 3u);
    // pivot columns 0, 1 and 0 of widths 1, 3 and 1: one column left of it, two right
    const std::vector<Bytes> want{{9, 9, 9, 9, 9, 9, 9, 1, 9}, {9, 9, 9, 2, 2, 2, 2, 2, 2}, {9, 3, 9, 9, 3, 9, 9, 3, 9}};
    // Each frame is 1 + 2 = 3 wide and as high as the tallest sprite. The 1x1 sprite stands in
    // column 1 of the bottom row, pixel 2 * 3 + 1 = 7. What a sprite leaves free is filled with
    // the transparent 9, not with the sheet's background 0.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a.frames[k].width, 3);
        EXPECT_EQ(a.frames[k].transparent, 9);
        EXPECT_TRUE(bytes_match(a.frames[k].pixels, want[k], 3)) << "frame " << k;
    }
}

TEST(CutPictures, PackAnimatesItsSpritesInTheAtlasPalette) {
    ScratchDir dir;
    write_sheet(dir, "a.pcx", {"12", "21"});
    write_sheet(dir, "b.pcx", {"3..", ".3."});
    const RunResult r = run_cutter(dir, {"pack", "a.pcx", "b.pcx", "-o", "atlas.gif", "--transparent", "7",
                                         "--pivot", "0,0", "--duration", "30", "--animate", "p.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Animation a = animation_of(dir, "p.gif");
    ASSERT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.delays, std::vector<int>(2, 3));
    // The pivot 0,0 puts both sprites in the top left of a 3x2 frame. The 2x2 one leaves the third
    // column to the transparent 7; the zeros of the second frame are that sprite's own pixels and
    // stay 0.
    EXPECT_TRUE(bytes_match(a.frames[0].pixels, Bytes{1, 2, 7, 2, 1, 7}, 3));
    EXPECT_TRUE(bytes_match(a.frames[1].pixels, Bytes{3, 0, 0, 0, 3, 0}, 3));
    EXPECT_TRUE(bytes_match(a.frames[1].palette.rgb, palette_of(3)));
    EXPECT_EQ(a.frames[1].transparent, 7);
}

TEST(CutPictures, AnimateErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"grid", "s.pcx", "--cell", "1x1", "--animate", "a.png"}, "kelmosa-cut: a.png: an animation's name must end in .gif"},
        {{"grid", "s.pcx", "--cell", "1x1", "--animate", "{tag}.gif"},
         "kelmosa-cut: {tag}.gif: holds {tag}: give --tags for its frames"},
        {{"grid", "s.pcx", "--cell", "1x1", "--duration", "5"}, "kelmosa-cut: --duration: is for atlas data: give --data FILE too"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_sheet(dir, "s.pcx", {"12"});
        const RunResult r = run_cutter(dir, c.args);
        // Status 2 means that the command itself is wrong, where 1 in the cases above means that a
        // file could not be used.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err + "\n");
    }
}
}  // namespace
