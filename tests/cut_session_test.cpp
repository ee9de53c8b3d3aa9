// kelmosa-cut end to end: the real binary on small pictures, checked by the bytes it
// writes, what it prints, and its exit status.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "formats/sprite_writer.h"
#include "support/bytes_match.h"
#include "support/colour_bmp.h"
#include "support/colour_png.h"
#include "support/run_binary.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Pixels from rows of characters: '.' is 0, '1'..'9' and 'A'..'Z' count on from 1.
Bytes pixels_of(const std::vector<std::string>& rows) {
    Bytes out;
    for (const std::string& row : rows) {
        for (const char c : row) {
            // The digits give 1 to 9 and 'A' goes on at 10, so 'Z' is 35. What is neither a dot
            // nor a digit is taken for a capital letter, so rows may hold nothing else.
            if (c == '.') out.push_back(0);
            else if (c >= '1' && c <= '9') out.push_back(static_cast<std::uint8_t>(c - '0'));
            else out.push_back(static_cast<std::uint8_t>(10 + c - 'A'));
        }
    }
    return out;
}

// 256 colours that differ from one seed to the next.
Bytes palette_of(int seed) {
    Bytes rgb(768);
    // Entries next to each other are 15 apart in each channel, and 15 shares no factor with 256,
    // so no two of the 256 entries are the same colour. With seed 4 the bytes start at 4 * 41 =
    // 164, and entry 0 is 164,169,174.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 5 + seed * 41) & 0xFF);
    return rgb;
}

// Writes the rows as a PCX. The width is taken from the first row, so there must be one, and all
// rows must be of its length, or the pixels would not fill the size given.
void write_map(const ScratchDir& dir, const std::string& name, const std::vector<std::string>& rows,
               const Bytes& rgb = palette_of(4)) {
    const int w = static_cast<int>(rows[0].size());
    dir.write(name, art::pcx_file(w, static_cast<int>(rows.size()), pixels_of(rows).data(), rgb.data()));
}

// Builds the sprite file a test expects: the two size words, then one byte a pixel. The pixels are
// not checked against w x h, and an empty box is the header alone.
Bytes sprite_of(int w, int h, const Bytes& pixels) {
    Bytes out = art::sprite_header(w, h);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The chunks of a PNG file, by type, in order: enough to see its palette and what
// else it carries without decoding it.
std::vector<std::pair<std::string, Bytes>> png_chunks(const Bytes& png) {
    std::vector<std::pair<std::string, Bytes>> chunks;
    // The first 8 bytes are the PNG signature. A chunk is a 4-byte length, a 4-byte type, its data
    // and a 4-byte checksum, so fewer than 12 bytes left means no further chunk.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        // The length is stored high byte first and counts the data alone. It is taken as it
        // stands, so this is for whole PNG files only.
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        chunks.emplace_back(type, Bytes(png.begin() + at + 8, png.begin() + at + 8 + length));
        // Steps over the data and the 12 bytes around it. IHDR starts at 8 and holds 13 bytes, so
        // the next chunk starts at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return chunks;
}

// Gives the data of the first chunk of this type. A chunk that is absent and one without data both
// come back empty.
Bytes chunk(const Bytes& png, const std::string& type) {
    for (auto& [t, data] : png_chunks(png)) {
        if (t == type) return data;
    }
    return {};
}

// The scratch directory lasts only for this call; the bytes are returned by value and outlive it.
Bytes fixture(const std::string& name) {
    ScratchDir dir;
    dir.copy_fixture(name, "f");
    return dir.read("f");
}

// The indices of a fixture's PGM: its last width x height bytes.
Bytes pgm_indices(const std::string& name, int w, int h) {
    // Counting back from the end spares parsing the header, but the fixture must end exactly with
    // its last pixel and w and h must be its true size.
    const Bytes pgm = fixture(name);
    return Bytes(pgm.end() - w * h, pgm.end());
}

// ---- grid ----

const std::vector<std::string> GRID_SHEET = {
    "AAAA....CC",
    "AAAA....CC",
    "AAAA....CC",
    "BBBBDDDD..",
    "BBBBDDDD..",
    "BBBBDDDD..",
    "EEEEEEEEEE",
};

struct GridCase {
    const char* name;
    std::vector<std::string> options;
    // Only the entries of the sprites array, with their commas and line breaks; the test puts the
    // source name and the closing brackets around them.
    std::string json;
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, CutsCellsInReadingOrderWithTheirNames) {
    const GridCase& c = GetParam();
    ScratchDir dir;
    write_map(dir, "sheet.pcx", GRID_SHEET);
    std::vector<std::string> args = {"grid", "sheet.pcx"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // --json - sends the list to standard output, so the whole output can be compared as one text.
    args.insert(args.end(), {"--json", "-"});
    const RunResult run = run_cutter(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\n  \"source\": \"sheet.pcx\",\n  \"sprites\": [\n" + c.json + "\n  ]\n}\n");
}

// The sheet is 10x7. Cells of 4x3 fit twice across and twice down; with --partial keep the
// leftover 2 columns and 1 row make it 3x3. Of those nine, cells 1 and 5 are all colour 0 and are
// skipped, yet the next ones are still numbered 2 and 6. An offset of 4,1 with a gap of 2 puts 2x2
// cells at x 4 and 8 and y 1 and 5. A count of 5x1 makes cells of 10 / 5 = 2 by 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Grid,
    ::testing::Values(
        GridCase{"partial_cells_dropped",
                 {"--cell", "4x3", "-o", "t/{name}_{i:02}.spr"},
                 "    {\"name\": \"t/sheet_00.spr\", \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 3, \"row\": 0, \"col\": 0},\n"
                 "    {\"name\": \"t/sheet_01.spr\", \"x\": 4, \"y\": 0, \"w\": 4, \"h\": 3, \"row\": 0, \"col\": 1},\n"
                 "    {\"name\": \"t/sheet_02.spr\", \"x\": 0, \"y\": 3, \"w\": 4, \"h\": 3, \"row\": 1, \"col\": 0},\n"
                 "    {\"name\": \"t/sheet_03.spr\", \"x\": 4, \"y\": 3, \"w\": 4, \"h\": 3, \"row\": 1, \"col\": 1}"},
        GridCase{"skipped_empty_cells_keep_their_numbers",
                 {"--cell", "4x3", "--skip-empty", "--partial", "keep", "-o", "{row}-{col}-{i}.spr"},
                 "    {\"name\": \"0-0-0.spr\", \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 3, \"row\": 0, \"col\": 0},\n"
                 "    {\"name\": \"0-2-2.spr\", \"x\": 8, \"y\": 0, \"w\": 2, \"h\": 3, \"row\": 0, \"col\": 2},\n"
                 "    {\"name\": \"1-0-3.spr\", \"x\": 0, \"y\": 3, \"w\": 4, \"h\": 3, \"row\": 1, \"col\": 0},\n"
                 "    {\"name\": \"1-1-4.spr\", \"x\": 4, \"y\": 3, \"w\": 4, \"h\": 3, \"row\": 1, \"col\": 1},\n"
                 "    {\"name\": \"2-0-6.spr\", \"x\": 0, \"y\": 6, \"w\": 4, \"h\": 1, \"row\": 2, \"col\": 0},\n"
                 "    {\"name\": \"2-1-7.spr\", \"x\": 4, \"y\": 6, \"w\": 4, \"h\": 1, \"row\": 2, \"col\": 1},\n"
                 "    {\"name\": \"2-2-8.spr\", \"x\": 8, \"y\": 6, \"w\": 2, \"h\": 1, \"row\": 2, \"col\": 2}"},
        GridCase{"padded_cells_keep_their_size",
                 {"--cell", "6x6", "--partial", "pad", "-o", "{x},{y}.spr"},
                 "    {\"name\": \"0,0.spr\", \"x\": 0, \"y\": 0, \"w\": 6, \"h\": 6, \"row\": 0, \"col\": 0},\n"
                 "    {\"name\": \"6,0.spr\", \"x\": 6, \"y\": 0, \"w\": 6, \"h\": 6, \"row\": 0, \"col\": 1},\n"
                 "    {\"name\": \"0,6.spr\", \"x\": 0, \"y\": 6, \"w\": 6, \"h\": 6, \"row\": 1, \"col\": 0},\n"
                 "    {\"name\": \"6,6.spr\", \"x\": 6, \"y\": 6, \"w\": 6, \"h\": 6, \"row\": 1, \"col\": 1}"},
        GridCase{"offset_and_gap",
                 {"--cell", "2x2", "--offset", "4,1", "--gap", "2,2", "-o", "{i}.spr"},
                 "    {\"name\": \"0.spr\", \"x\": 4, \"y\": 1, \"w\": 2, \"h\": 2, \"row\": 0, \"col\": 0},\n"
                 "    {\"name\": \"1.spr\", \"x\": 8, \"y\": 1, \"w\": 2, \"h\": 2, \"row\": 0, \"col\": 1},\n"
                 "    {\"name\": \"2.spr\", \"x\": 4, \"y\": 5, \"w\": 2, \"h\": 2, \"row\": 1, \"col\": 0},\n"
                 "    {\"name\": \"3.spr\", \"x\": 8, \"y\": 5, \"w\": 2, \"h\": 2, \"row\": 1, \"col\": 1}"},
        GridCase{"count_divides_evenly",
                 {"--count", "5x1", "-o", "{w}x{h}_{col}.spr"},
                 "    {\"name\": \"2x7_0.spr\", \"x\": 0, \"y\": 0, \"w\": 2, \"h\": 7, \"row\": 0, \"col\": 0},\n"
                 "    {\"name\": \"2x7_1.spr\", \"x\": 2, \"y\": 0, \"w\": 2, \"h\": 7, \"row\": 0, \"col\": 1},\n"
                 "    {\"name\": \"2x7_2.spr\", \"x\": 4, \"y\": 0, \"w\": 2, \"h\": 7, \"row\": 0, \"col\": 2},\n"
                 "    {\"name\": \"2x7_3.spr\", \"x\": 6, \"y\": 0, \"w\": 2, \"h\": 7, \"row\": 0, \"col\": 3},\n"
                 "    {\"name\": \"2x7_4.spr\", \"x\": 8, \"y\": 0, \"w\": 2, \"h\": 7, \"row\": 0, \"col\": 4}"}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST(Grid, WritesEachCellsPixelsAndPadsWithColourZero) {
    ScratchDir dir;
    write_map(dir, "sheet.pcx", GRID_SHEET);
    // Cells of 6x4 on the 10x7 sheet overhang by 2 columns at the right and 1 row at the bottom.
    // c1 therefore ends in two columns of 0, and c3 in a row of 0 as well.
    const RunResult run = run_cutter(dir, {"grid", "sheet.pcx", "--cell", "6x4", "--partial", "pad", "-o", "c{i}.spr"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(bytes_match(dir.read("c0.spr"), sprite_of(6, 4, pixels_of({"AAAA..", "AAAA..", "AAAA..", "BBBBDD"}))));
    EXPECT_TRUE(bytes_match(dir.read("c1.spr"), sprite_of(6, 4, pixels_of({"..CC..", "..CC..", "..CC..", "DD...."}))));
    EXPECT_TRUE(bytes_match(dir.read("c3.spr"), sprite_of(6, 4, pixels_of({"DD....", "DD....", "EEEE..", "......"}))));
}

// ---- detect ----

const std::vector<std::string> DETECT_SHEET = {
    "3333333333333333",
    "3AA33333333B3333",
    "3AA333333333B333",
    "33333C3333333333",
    "3333333DD3333333",
    "3EEE333DD3333F33",
    "3E3E333333333333",
    "3EEE3333333GG333",
    "33333333333GG333",
};

struct DetectCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> boxes;  // "name x y w h row col"
};

void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }

class Detect : public ::testing::TestWithParam<DetectCase> {};

// Reduces the list to one short line a sprite, so that a failure shows boxes and not JSON. It
// leans on the exact spacing and key order the cutter prints.
std::vector<std::string> boxes_in_json(const std::string& json) {
    std::vector<std::string> out;
    // Each search starts one character past the last hit, which moves on to the next entry and
    // ends the loop when there is none.
    for (std::size_t at = json.find("{\"name\""); at != std::string::npos; at = json.find("{\"name\"", at + 1)) {
        char name[64];
        int x, y, w, h, row, col;
        // All seven fields must be read. An entry of another shape is left out, and the comparison
        // then fails on the missing box. %63 leaves room for the terminator in name.
        if (std::sscanf(json.c_str() + at, "{\"name\": \"%63[^\"]\", \"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d, "
                                           "\"row\": %d, \"col\": %d}",
                        name, &x, &y, &w, &h, &row, &col) == 7) {
            char line[128];
            std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d", name, x, y, w, h, row, col);
            out.push_back(line);
        }
    }
    return out;
}

// Runs without --background also test the automatic choice. With --min 2x2 the size of the box
// counts, not the number of pixels: B's two diagonal pixels span 2x2 and stay, while the single C
// and F go. The rows are numbered after that, so E moves up from row 2 to row 1.
TEST_P(Detect, FindsEachSpriteInReadingOrder) {
    const DetectCase& c = GetParam();
    ScratchDir dir;
    write_map(dir, "sheet.pcx", DETECT_SHEET);
    std::vector<std::string> args = {"detect", "sheet.pcx", "-o", "{i}.spr", "--json", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = run_cutter(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    // The order is by line, then by left edge. E, D, G and F are linked through shared rows, so
    // they make one line and come as x 1, 7, 11 and 13, although D starts higher than E.
    EXPECT_EQ(boxes_in_json(run.out), c.boxes);
}

// The border is mostly colour 3, so auto takes it. B's two pixels touch at a corner
// only. The tall E overlaps D's rows, and D overlaps F's, so they form one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Detect,
    ::testing::Values(
        DetectCase{"eight_connected_with_auto_background",
                   {},
                   {"0.spr 1 1 2 2 0 0", "1.spr 11 1 2 2 0 1", "2.spr 5 3 1 1 1 0", "3.spr 1 5 3 3 2 0",
                    "4.spr 7 4 2 2 2 1", "5.spr 11 7 2 2 2 2", "6.spr 13 5 1 1 2 3"}},
        DetectCase{"four_connected_splits_a_diagonal",
                   {"--connect", "4", "--background", "3"},
                   {"0.spr 1 1 2 2 0 0", "1.spr 11 1 1 1 0 1", "2.spr 12 2 1 1 0 2", "3.spr 5 3 1 1 1 0",
                    "4.spr 1 5 3 3 2 0", "5.spr 7 4 2 2 2 1", "6.spr 11 7 2 2 2 2", "7.spr 13 5 1 1 2 3"}},
        DetectCase{"min_drops_specks",
                   {"--min", "2x2"},
                   {"0.spr 1 1 2 2 0 0", "1.spr 11 1 2 2 0 1", "2.spr 1 5 3 3 1 0", "3.spr 7 4 2 2 1 1",
                    "4.spr 11 7 2 2 1 2"}},
        DetectCase{"merge_1_joins_boxes_that_touch",
                   {"--connect", "4", "--merge", "1"},
                   {"0.spr 1 1 2 2 0 0", "1.spr 11 1 2 2 0 1", "2.spr 5 3 1 1 1 0", "3.spr 1 5 3 3 2 0",
                    "4.spr 7 4 2 2 2 1", "5.spr 11 7 2 2 2 2", "6.spr 13 5 1 1 2 3"}},
        // C, D and E join across 1-pixel gaps; the box they make then touches A
        DetectCase{"merge_2_joins_again_what_a_joined_box_reaches",
                   {"--merge", "2"},
                   {"0.spr 1 1 8 7 0 0", "1.spr 11 1 2 2 0 1", "2.spr 11 5 3 4 0 2"}}),
    [](const ::testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

// ---- trim ----

TEST(Trim, CutsASpriteToItsPixelsAndGivesTheOffsets) {
    ScratchDir dir;
    dir.write("s.spr", sprite_of(5, 4, pixels_of({".....", "..A..", ".BA..", "....."})));
    // The pixels that are not 0 span columns 1 to 2 and rows 1 to 2. The list gives that corner as
    // x and y, so the trimmed sprite can be put back where it was. There is no row or col, as no
    // grid or detection took place.
    const RunResult run = run_cutter(dir, {"trim", "s.spr", "-o", "t.spr", "--json", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("t.spr"), sprite_of(2, 2, pixels_of({".A", "BA"})));
    EXPECT_EQ(run.out, "{\n  \"source\": \"s.spr\",\n  \"sprites\": [\n"
                       "    {\"name\": \"t.spr\", \"x\": 1, \"y\": 1, \"w\": 2, \"h\": 2}\n  ]\n}\n");
    // all background: a sprite of its two size words only
    dir.write("e.spr", sprite_of(2, 1, {0, 0}));
    // A sprite with nothing in it is a success and not an error: it becomes 0x0, whose file is the
    // header alone.
    EXPECT_EQ(run_cutter(dir, {"trim", "e.spr", "-o", "u.spr"}).status, 0);
    EXPECT_EQ(dir.read("u.spr"), sprite_of(0, 0, {}));
}

// ---- exactness ----

// A palette whose entries 1 and 200 are the same colour, and 2 and 3.
Bytes palette_with_duplicates() {
    // Equal colours under different indices expose any step that goes through colours: index 200
    // would come back as 1, and 3 as 2. Entry 200 starts at byte 600 and entry 3 at byte 9.
    Bytes rgb = palette_of(7);
    std::copy_n(rgb.begin() + 3, 3, rgb.begin() + 600);
    std::copy_n(rgb.begin() + 6, 3, rgb.begin() + 9);
    return rgb;
}

TEST(Exactness, PcxToPngToPcxKeepsEveryIndexAndThePaletteInOrder) {
    ScratchDir dir;
    const int w = 33, h = 7;  // odd: the PCX needs a pad byte on each scan line
    Bytes pixels(w * h);
    // 231 pixels in steps of 37 never repeat an index, since 37 is odd and 231 is below 256. The
    // four duplicates are among them: pixel 173 is 1, pixel 40 is 200, pixel 90 is 2 and pixel 7
    // is 3.
    for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<std::uint8_t>((i * 37) % 256);
    const Bytes rgb = palette_with_duplicates();
    dir.write("in.pcx", art::pcx_file(w, h, pixels.data(), rgb.data()));
    ASSERT_EQ(run_cutter(dir, {"convert", "in.pcx", "-o", "mid.png"}).status, 0);
    ASSERT_EQ(run_cutter(dir, {"convert", "mid.png", "-o", "out.pcx"}).status, 0);
    // A .raw is the bare indices without a header, so it can be compared with the source pixels
    // directly.
    ASSERT_EQ(run_cutter(dir, {"convert", "out.pcx", "-o", "out.raw"}).status, 0);
    EXPECT_TRUE(bytes_match(dir.read("out.raw"), pixels));

    const Bytes png = dir.read("mid.png");
    EXPECT_EQ(chunk(png, "PLTE"), rgb) << "all 256 entries, the file's own 8-bit bytes, in order";
    // No other chunk may appear. A tRNS or a gamma chunk, for example, would change how the
    // picture looks elsewhere though its indices are right.
    for (const auto& [type, data] : png_chunks(png)) {
        EXPECT_TRUE(type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND") << type;
    }
    const Bytes pcx = dir.read("out.pcx");
    // Guards the reads below, which count back 769 bytes from the end: the 0Ch marker, then 256
    // colours of 3 bytes.
    ASSERT_GT(pcx.size(), 769u);
    EXPECT_EQ(pcx[0], 0x0A);
    EXPECT_EQ(pcx[3], 8);
    EXPECT_EQ(pcx[65], 1);
    // BytesPerLine is stored low byte first. The width of 33 is odd, so each scan line is padded
    // to 34.
    EXPECT_EQ(pcx[66] | pcx[67] << 8, 34) << "an even BytesPerLine";
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
    EXPECT_EQ(Bytes(pcx.end() - 768, pcx.end()), rgb);
}

class EncoderPngs : public ::testing::TestWithParam<const char*> {};

// The fixtures are all 24x10 and differ in bit depth and encoder. A .raw has one byte a pixel, so
// 1, 2 and 4-bit pixels must have been unpacked, and their indices not scaled up as if they were
// grey levels.
TEST_P(EncoderPngs, ReadToTheirOwnIndices) {
    const std::string name = GetParam();
    ScratchDir dir;
    dir.copy_fixture("png/" + name + ".png", "in.png");
    const RunResult run = run_cutter(dir, {"convert", "in.png", "-o", "out.raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(bytes_match(dir.read("out.raw"), pgm_indices("png/" + name + ".pgm", 24, 10)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EncoderPngs,
                         ::testing::Values("pillow-8bit", "pillow-4bit", "pillow-2bit", "pillow-1bit",
                                           "imagemagick-8bit", "imagemagick-4bit"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             // googletest allows only letters, digits and underscores here, so
                             // "pillow-8bit" becomes "pillow8bit".
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

TEST(Exactness, AColourPngWithAPaletteMapsEachColourToItsFirstIndex) {
    ScratchDir dir;
    dir.copy_fixture("png/rgb.png", "rgb.png");
    dir.copy_fixture("png/rgb.gpl", "rgb.gpl");
    // The PNG holds colours only. The indices in the PGM can be reached solely by looking each
    // colour up in the palette file.
    const RunResult run = run_cutter(dir, {"convert", "rgb.png", "--palette", "rgb.gpl", "-o", "out.raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(bytes_match(dir.read("out.raw"), pgm_indices("png/rgb.pgm", 24, 10)));
}

TEST(Exactness, TransparentMarksOneIndexInTheTrnsChunk) {
    ScratchDir dir;
    write_map(dir, "s.pcx", {"12", "34"});
    ASSERT_EQ(run_cutter(dir, {"convert", "s.pcx", "--transparent", "3", "-o", "t.png"}).status, 0);
    // tRNS holds one alpha byte a palette entry, counted from 0, and entries past its end are
    // opaque. Marking index 3 thus takes three bytes of 255 and one 0.
    EXPECT_EQ(chunk(dir.read("t.png"), "tRNS"), (Bytes{255, 255, 255, 0}));
}

TEST(Determinism, TwoRunsWriteTheSameBytes) {
    ScratchDir one, two;
    // Each run has a directory of its own, so the second cannot simply find the first one's files.
    for (const ScratchDir* dir : {&one, &two}) {
        write_map(*dir, "sheet.pcx", GRID_SHEET);
        ASSERT_EQ(run_cutter(*dir, {"grid", "sheet.pcx", "--cell", "4x3", "--partial", "keep", "-o", "{i}.png",
                                    "--json", "cuts.json"}).status, 0);
    }
    // Partial cells are kept, so the 10x7 sheet gives 3x3 cells numbered 0 to 8. 0 is a full cell,
    // 5 is all background and 8 is the 2x1 corner.
    for (const char* name : {"0.png", "5.png", "8.png", "cuts.json"}) {
        // Asserted first, so that a file that was never written is reported as such and not as a
        // comparison of bytes.
        ASSERT_TRUE(one.exists(name)) << name;
        EXPECT_EQ(one.read(name), two.read(name)) << name;
    }
}
// ---- bad input ----

// Files every bad-input case may use.
void write_inputs(const ScratchDir& dir) {
    write_map(dir, "good.pcx", {"1234", "5678"});
    const Bytes good = dir.read("good.pcx");
    dir.write("empty.pcx", {});
    // A PCX header is 128 bytes, so 60 end inside it. The 131 bytes of cut.pcx are the whole
    // header and 3 bytes of picture data, which is a different error.
    dir.write("short.pcx", Bytes(good.begin(), good.begin() + 60));
    dir.write("cut.pcx", Bytes(good.begin(), good.begin() + 131));
    dir.copy_fixture("png/pillow-8bit.png", "good.png");
    const Bytes png = dir.read("good.png");
    dir.write("cut.png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)));
    dir.copy_fixture("png/grey16.png", "grey16.png");
    dir.copy_fixture("png/rgb.png", "rgb.png");
    dir.copy_fixture("png/past-palette.png", "past.png");
    dir.write("rgb.bmp", colour_bmp(2, 1, {0, 7, 0, 255, 0, 0, 0, 255}, 24));
    // Its one colour is black, so the first pixel of rgb.png and of rgb.bmp, #000700, is already
    // missing from it.
    dir.write_text("few.gpl", "GIMP Palette\n0 0 0\n");
    dir.write_text("list.txt", "cut good.pcx --rect 1x1+0+0 -o a.spr\n\ncut good.pcx --box 1,2 -o b.spr\n");
    std::filesystem::create_directory(dir.file("folder"));
    // headers that claim 16385 pixels across
    Bytes wide = good;
    // Width is Xmax - Xmin + 1, so 4000h = 16384 makes 16385. BytesPerLine is raised along with
    // it, as a value below the width would make the header fail to describe its scan lines and
    // lead to another message.
    wide[8] = 0x00, wide[9] = 0x40, wide[66] = 0x02, wide[67] = 0x40;  // Xmax 16384, BytesPerLine 16386
    dir.write("wide.pcx", wide);
    Bytes tall = png;
    // The width follows the 8-byte signature and IHDR's length and type, at bytes 16 to 19, high
    // byte first: 00004001h is 16385.
    tall[16] = 0, tall[17] = 0, tall[18] = 0x40, tall[19] = 0x01;  // IHDR width 16385
    // The checksum covers the type and the 13 data bytes, 17 from byte 12, and is stored at 29,
    // high byte first. With a stale one the file could be refused as damaged before its size is
    // looked at.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, tall.data() + 12, 17));
    for (int k = 0; k < 4; ++k) tall[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    dir.write("wide.png", tall);
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Given without the closing newline, which the test adds.
    std::string message;  // the whole of standard error
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithOneLineAndWritesNothing) {
    const BadCase& c = GetParam();
    ScratchDir dir;
    write_inputs(dir);
    const RunResult run = run_cutter(dir, c.args);
    // These are not fatal, so one run reports a wrong status, a wrong message and a stray file
    // together.
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.message + "\n");
    // Cases that would write do so to out.spr, or to a.spr through list.txt; a few with other
    // endings are checked by status and message alone.
    EXPECT_FALSE(dir.exists("out.spr"));
    EXPECT_FALSE(dir.exists("a.spr"));
}

// Status 2 goes with arguments that are wrong in themselves, such as a malformed box or an unknown
// ending; status 1 with what the files or the results do not allow. The 4-pixel width does not
// divide by 3. The pattern {row}.spr gives all four 1x1 cells of row 0 the name 0.spr. The box
// 1,1,0,0 ends before it starts and so is 0x0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadCase{"missing_file", {"cut", "nope.pcx", "--rect", "1x1+0+0", "-o", "out.spr"}, 1,
                "kelmosa-cut: nope.pcx: no such file"},
        BadCase{"folder", {"convert", "folder", "-o", "out.spr"}, 1,
                "kelmosa-cut: folder: is a folder, not a file"},
        BadCase{"empty_file", {"convert", "empty.pcx", "-o", "out.spr"}, 1, "kelmosa-cut: empty.pcx: empty file"},
        BadCase{"pcx_cut_inside_its_header", {"convert", "short.pcx", "-o", "out.spr"}, 1,
                "kelmosa-cut: short.pcx: a PCX file that ends inside its header"},
        BadCase{"truncated_pcx_with_strict", {"convert", "cut.pcx", "--strict", "-o", "out.spr"}, 1,
                "kelmosa-cut: cut.pcx: its picture data ends early; the rest is colour 255 (an error with --strict)"},
        BadCase{"pcx_wider_than_16384", {"convert", "wide.pcx", "-o", "out.spr"}, 1,
                "kelmosa-cut: wide.pcx: its header claims 16385x2 pixels, more than the 16384 a side this reads"},
        BadCase{"png_wider_than_16384", {"convert", "wide.png", "-o", "out.spr"}, 1,
                "kelmosa-cut: wide.png: its header claims 16385x10 pixels, more than the 16384 a side this reads"},
        BadCase{"truncated_png", {"convert", "cut.png", "-o", "out.spr"}, 1,
                "kelmosa-cut: cut.png: not a readable PNG: the file ends early"},
        BadCase{"info_of_a_truncated_png", {"info", "cut.png"}, 1, "kelmosa-cut: cut.png: not a readable PNG: the file ends early"},
        BadCase{"sixteen_bit_png", {"convert", "grey16.png", "-o", "out.spr"}, 1,
                "kelmosa-cut: grey16.png: 16 bits a sample; only 8-bit colour or 1 to 8-bit indexed PNGs are read"},
        BadCase{"rgb_png_without_palette", {"convert", "rgb.png", "-o", "out.spr"}, 1,
                "kelmosa-cut: rgb.png: not an indexed PNG; give --palette FILE to map its colours to indices"},
        BadCase{"colour_not_in_the_palette", {"convert", "rgb.png", "--palette", "few.gpl", "-o", "out.spr"}, 1,
                "kelmosa-cut: rgb.png: the colour #000700 at 0,0 is not in the palette"},
        BadCase{"rgb_bmp_without_palette", {"convert", "rgb.bmp", "-o", "out.spr"}, 1,
                "kelmosa-cut: rgb.bmp: not an indexed BMP; give --palette FILE to map its colours to indices"},
        BadCase{"bmp_colour_not_in_the_palette", {"convert", "rgb.bmp", "--palette", "few.gpl", "-o", "out.spr"}, 1,
                "kelmosa-cut: rgb.bmp: the colour #000700 at 0,0 is not in the palette"},
        BadCase{"index_past_the_palette", {"convert", "past.png", "-o", "out.spr"}, 1,
                "kelmosa-cut: past.png: the pixel at 5,2 has index 9, past its palette of 4 colours"},
        BadCase{"box_of_three_numbers", {"cut", "good.pcx", "--box", "1,2,3", "-o", "out.spr"}, 2,
                "kelmosa-cut: --box: expected X1,Y1,X2,Y2, not \"1,2,3\""},
        BadCase{"box_with_a_word", {"cut", "good.pcx", "--box=1,2,x,4", "-o", "out.spr"}, 2,
                "kelmosa-cut: --box: expected X1,Y1,X2,Y2, not \"1,2,x,4\""},
        BadCase{"rect_without_a_place", {"cut", "good.pcx", "--rect", "16x16", "-o", "out.spr"}, 2,
                "kelmosa-cut: --rect: expected WxH+X+Y, not \"16x16\""},
        BadCase{"rect_of_width_zero", {"cut", "good.pcx", "--rect", "0x4+1+1", "-o", "out.spr"}, 2,
                "kelmosa-cut: --rect: must be at least 1"},
        BadCase{"box_and_rect", {"cut", "good.pcx", "--box", "1,1,2,2", "--rect", "1x1+0+0", "-o", "out.spr"}, 2,
                "kelmosa-cut: cut: give one of --box and --rect"},
        BadCase{"unknown_output_kind", {"cut", "good.pcx", "--rect", "1x1+0+0", "-o", "out.jpg"}, 2,
                "kelmosa-cut: out.jpg: the output's name must end in .spr, .png, .pcx, .bmp, .gif or .raw"},
        BadCase{"png_of_a_sprite_without_palette", {"cut", "good.pcx", "--box", "1,1,0,0", "-o", "out.png"}, 1,
                "kelmosa-cut: out.png: no pixels to write (0x0); only a .spr holds an empty box"},
        BadCase{"output_under_a_file", {"cut", "good.pcx", "--rect", "1x1+0+0", "-o", "good.pcx/out.spr"}, 1,
                "kelmosa-cut: good.pcx/out.spr: \"good.pcx\" in its path is a file, not a folder"},
        BadCase{"count_that_does_not_divide", {"grid", "good.pcx", "--count", "3x1", "-o", "{i}.spr"}, 1,
                "kelmosa-cut: --count: 4 pixels of width do not divide into 3 cells"},
        BadCase{"two_cuts_of_one_name", {"grid", "good.pcx", "--cell", "1x1", "-o", "{row}.spr"}, 1,
                "kelmosa-cut: 0.spr: two outputs would have this name (also \"0.spr\")"},
        BadCase{"unknown_pattern_field", {"grid", "good.pcx", "--cell", "1x1", "-o", "{n}.spr"}, 2,
                "kelmosa-cut: {n}.spr: unknown field {n}; the fields are name, i, row, col, x, y, w, h"},
        BadCase{"cut_list_with_a_bad_line", {"run", "list.txt"}, 1,
                "kelmosa-cut: list.txt:3: --box: expected X1,Y1,X2,Y2, not \"1,2\""}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The status line's numbers go in as they are, negative ones too, with or without
// an equals sign; --rect takes ImageMagick's signed places.
TEST(CutBox, TakesNegativeNumbersAsTheStatusLineShowsThem) {
    ScratchDir dir;
    write_map(dir, "s.pcx", {"123", "456", "789"});
    // A box counts from 1 and includes its end, so -1 to 1 is 3 pixels: -1, 0 and 1. Only the last
    // lies on the sheet, so its first pixel lands in the lower right corner and the rest is 0.
    // --rect counts from 0, so the same place is -2.
    const Bytes want = sprite_of(3, 3, pixels_of({"...", "...", "..1"}));
    // In the second form the value is an argument of its own that starts with a minus sign and
    // must not be taken for an option.
    for (const std::vector<std::string>& how : {std::vector<std::string>{"--box=-1,-1,1,1"},
                                                std::vector<std::string>{"--box", "-1,-1,1,1"},
                                                std::vector<std::string>{"--rect", "3x3-2-2"}}) {
        std::vector<std::string> args = {"cut", "s.pcx", "-o", "c.spr"};
        args.insert(args.end(), how.begin(), how.end());
        const RunResult run = run_cutter(dir, args);
        EXPECT_EQ(run.status, 0) << how[0] << ": " << run.err;
        EXPECT_TRUE(bytes_match(dir.read("c.spr"), want)) << how[0];
    }
}

// ---- warnings ----

TEST(Warnings, ADoubtfulPcxIsReadWithAWarningAndRefusedWithStrict) {
    ScratchDir dir;
    write_map(dir, "pic.pcx", {"12", "34"});
    Bytes odd = dir.read("pic.pcx");
    // Two separate doubts in one file. Without --strict both are warned of, in this order, and the
    // pixels are still read; with it the first one ends the run.
    odd[0] = 0x0B;                   // manufacturer
    odd[odd.size() - 769] = 0x00;    // the palette's marker
    dir.write("odd.pcx", odd);
    const RunResult run = run_cutter(dir, {"convert", "odd.pcx", "-o", "out.raw"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "kelmosa-cut: odd.pcx: warning: manufacturer byte is not 0Ah\n"
                       "kelmosa-cut: odd.pcx: warning: no 0Ch marker before the palette\n");
    EXPECT_EQ(dir.read("out.raw"), pixels_of({"12", "34"}));
    // --strict stands before the command here, while the truncated PCX case gives it after; both
    // places must work.
    const RunResult strict = run_cutter(dir, {"--strict", "convert", "odd.pcx", "-o", "strict.raw"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, "kelmosa-cut: odd.pcx: manufacturer byte is not 0Ah (an error with --strict)\n");
    // With --strict the doubt is an error, so no output may be left.
    EXPECT_FALSE(dir.exists("strict.raw"));
}

// A header whose BytesPerLine is below its width describes no scan lines: the
// picture is what the editor shows, its 320x200 frame, and the cutter says so.
TEST(Warnings, AHeaderWithoutScanLinesIsReadAsTheEditorsFrame) {
    ScratchDir dir;
    write_map(dir, "pic.pcx", {"1234", "5678"});
    Bytes odd = dir.read("pic.pcx");
    // The size fields still say 4x2, so the 320x200 that info prints can only come from the
    // fallback.
    odd[66] = 2;  // BytesPerLine 2 for a width of 4
    dir.write("odd.pcx", odd);
    const RunResult run = run_cutter(dir, {"info", "odd.pcx"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "kelmosa-cut: odd.pcx: warning: its header does not describe its scan lines; read as the "
                       "editor shows it, 320x200\n");
    // The lines are compared as one block, so their order counts too. The rest of the output,
    // before and after it, is left open.
    EXPECT_NE(run.out.find("scan_lines: false\nends_early: false\npalette_marker: true\nwidth: 320\nheight: 200\n"),
              std::string::npos) << run.out;
}

// ---- cut lists ----

TEST(CutList, RunsFromItsOwnFolderAndLaterLinesReadEarlierOutputs) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("art"));
    write_map(dir, "art/sheet.pcx", {"....", ".12.", ".34.", "...."});
    // The list shows a comment line, a comment behind a command and a quoted name with a space.
    // Its paths are taken from art, the list's own folder, although the cutter is started one
    // level up.
    dir.write_text("art/cuts.txt",
                   "# the status line said X1:1 Y1:1 X2:4 Y2:4\n"
                   "cut sheet.pcx --box 1,1,4,4 -o out/whole.spr   # the whole sheet\n"
                   "trim out/whole.spr -o \"out/the middle.spr\"\n");
    // The trim on the last line reads whole.spr, which no one has written at this point. --check
    // must therefore work out earlier outputs without putting them on disk, and count 2 files.
    const RunResult check = run_cutter(dir, {"run", "art/cuts.txt", "--check"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "art/cuts.txt: 2 commands checked, 2 files to write\n");
    // Not even the output folder may be made by a check.
    EXPECT_FALSE(dir.exists("art/out"));
    const RunResult run = run_cutter(dir, {"run", "art/cuts.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Box 1,1,4,4 is the whole 4x4 sheet, since both ends count. The trim then leaves the 2x2 in
    // the middle.
    EXPECT_EQ(dir.read("art/out/whole.spr"), sprite_of(4, 4, pixels_of({"....", ".12.", ".34.", "...."})));
    EXPECT_EQ(dir.read("art/out/the middle.spr"), sprite_of(2, 2, pixels_of({"12", "34"})));
}

TEST(CutList, AnErrorOnAnyLineWritesNothing) {
    ScratchDir dir;
    write_map(dir, "s.pcx", {"12", "34"});
    dir.write_text("a.txt", "cut s.pcx --rect 1x1+0+0 -o one.spr\ncut s.pcx --rect 1x1+1+1 -o one.spr\n");
    const RunResult twice = run_cutter(dir, {"run", "a.txt"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "kelmosa-cut: a.txt:2: one.spr: two outputs would have this name (also \"one.spr\")\n");
    // a.txt exists, so the refusal is about the nesting and not about a missing file.
    dir.write_text("b.txt", "cut s.pcx --rect 1x1+0+0 -o one.spr\nrun a.txt\n");
    const RunResult nested = run_cutter(dir, {"run", "b.txt"});
    EXPECT_EQ(nested.status, 1);
    EXPECT_EQ(nested.err, "kelmosa-cut: b.txt:2: run: a cut list cannot run another\n");
    EXPECT_FALSE(dir.exists("one.spr"));
}

// ---- palette and info ----

struct PaletteCase {
    const char* name;
    std::vector<std::string> args;
    std::string starts;  // what the file begins with
    long lines;          // of text, or -1 for bytes
    // Looked at only when lines is -1; the text formats leave it at 0.
    std::size_t size;    // of bytes
};

void PrintTo(const PaletteCase& c, std::ostream* out) { *out << c.name; }

class PaletteFormats : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteFormats, WriteThe256ColoursInOrder) {
    const PaletteCase& c = GetParam();
    ScratchDir dir;
    Bytes rgb(768, 0);
    // All other colours are black, so a palette that is reversed, shifted or in another channel
    // order cannot begin with the expected text.
    rgb[0] = 0xFF, rgb[1] = 0x80, rgb[2] = 0x07;  // colour 0
    rgb[765] = 4, rgb[766] = 3, rgb[767] = 252;   // colour 255
    write_map(dir, "s.pcx", {"12"}, rgb);
    std::vector<std::string> args = {"palette", "s.pcx"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_cutter(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The last argument of a case must be the output's name, as the file to read is taken from
    // there.
    const Bytes out = dir.read(c.args.back());
    // The shorter of the two lengths is used, so an output that is too short fails the comparison
    // and is not read past its end.
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), c.starts.size()))),
              c.starts);
    if (c.lines >= 0) {
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.lines);
    } else {
        EXPECT_EQ(out.size(), c.size);
    }
}

// Line counts are header plus colours: 3 + 256 for JASC and 4 + 256 for GIMP. The JSON has 3 lines
// before the colours, 32 lines of 8 colours and 2 closing lines. VGA values have 6 bits, so each
// byte is divided by 4: 255, 128 and 7 become 3Fh, 20h and 01h, and 256 * 3 gives 768 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteFormats,
    ::testing::Values(
        PaletteCase{"jasc", {"-o", "p.pal"}, "JASC-PAL\r\n0100\r\n256\r\n255 128 7\r\n0 0 0\r\n", 3 + 256, 0},
        PaletteCase{"gimp", {"-o", "p.gpl"}, "GIMP Palette\nName: s\nColumns: 16\n#\n255 128   7\tIndex 0\n", 4 + 256, 0},
        PaletteCase{"hex", {"-o", "p.hex"}, "ff8007\n000000\n", 256, 0},
        PaletteCase{"vga_six_bit", {"--format", "vga", "-o", "p.bin"}, "\x3f\x20\x01", -1, 768},
        PaletteCase{"json", {"-o", "p.json"}, "{\n  \"source\": \"s.pcx\",\n  \"colours\": [\n    \"#ff8007\", \"#000000\"",
                    3 + 32 + 2, 0}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return info.param.name; });

TEST(PaletteFormats, TheSwatchIsA16By16PngOfEveryIndex) {
    ScratchDir dir;
    // The duplicate colours matter here: two squares of the swatch look alike, yet each must keep
    // its own index.
    const Bytes rgb = palette_with_duplicates();
    write_map(dir, "s.pcx", {"12"}, rgb);
    ASSERT_EQ(run_cutter(dir, {"palette", "s.pcx", "-o", "swatch.png"}).status, 0);
    ASSERT_EQ(run_cutter(dir, {"convert", "swatch.png", "-o", "swatch.raw"}).status, 0);
    // Pixel n of the swatch must be index n, left to right and row by row, so the raw file is
    // simply 0 to 255.
    Bytes every(256);
    for (int i = 0; i < 256; ++i) every[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(dir.read("swatch.raw"), every);
    EXPECT_EQ(chunk(dir.read("swatch.png"), "PLTE"), rgb);
    const Bytes header = chunk(dir.read("swatch.png"), "IHDR");
    // IHDR starts with the width and the height, 4 bytes each, high byte first: 16 and 16.
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 8), (Bytes{0, 0, 0, 16, 0, 0, 0, 16}));
}

// A sprite has no palette of its own; every kind of palette file gives it the same.
TEST(PaletteFiles, PcxPngGimpAndJascAllColourASprite) {
    ScratchDir dir;
    const Bytes rgb = palette_with_duplicates();
    write_map(dir, "p.pcx", {"12"}, rgb);
    ASSERT_EQ(run_cutter(dir, {"convert", "p.pcx", "-o", "p.png"}).status, 0);
    ASSERT_EQ(run_cutter(dir, {"palette", "p.pcx", "-o", "p.gpl"}).status, 0);
    ASSERT_EQ(run_cutter(dir, {"palette", "p.pcx", "-o", "p.pal"}).status, 0);
    // Its two pixels, 200 and 1, are the same colour in this palette.
    dir.write("s.spr", sprite_of(2, 1, {200, 1}));
    // Without --palette there is nothing to put into the PNG's PLTE, so the command must say so.
    // Standard error is compared whole, with its newline.
    EXPECT_EQ(run_cutter(dir, {"convert", "s.spr", "-o", "none.png"}).err,
              "kelmosa-cut: none.png: the input has no palette (a sprite file); give --palette FILE\n");
    // The same palette goes through four file kinds. PLTE must come out alike in all, with the
    // duplicates and their order kept.
    for (const char* palette : {"p.pcx", "p.png", "p.gpl", "p.pal"}) {
        const RunResult run = run_cutter(dir, {"convert", "s.spr", "--palette", palette, "-o", "out.png"});
        ASSERT_EQ(run.status, 0) << palette << ": " << run.err;
        EXPECT_EQ(chunk(dir.read("out.png"), "PLTE"), rgb) << palette;
    }
}

TEST(Info, ShowsASpritesSizeWordsAndWhatFollowsItsPixels) {
    ScratchDir dir;
    Bytes sprite = sprite_of(2, 1, {7, 8});
    sprite.push_back(0);  // a byte behind the pixels, which the editor ignores
    dir.write("s.spr", sprite);
    const RunResult run = run_cutter(dir, {"info", "s.spr"});
    EXPECT_EQ(run.status, 0) << run.err;
    // 4 bytes of size words, 2 pixels and 1 behind them make 7. Neighbouring indices in use are
    // joined into a range, so 7 and 8 print as 7-8.
    EXPECT_EQ(run.out, "file: s.spr\nbytes: 7\nkind: sprite\nsprite_width: 2\nsprite_height: 1\nextra_bytes: 1\n"
                       "width: 2\nheight: 1\nindices_count: 2\nindices: 7-8\n");
}

TEST(Info, ShowsThePcxHeaderItsDataAndTheIndicesItUses) {
    ScratchDir dir;
    write_map(dir, "s.pcx", {"1122", "..9."});
    const RunResult run = run_cutter(dir, {"info", "s.pcx", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The size is 128 bytes of header, 8 of data and 769 of marker and palette, 905 in all. Each
    // row packs into 4 bytes: 1122 is two runs of 2 bytes, and ..9. is one run and two single
    // bytes. The window gives the last column and row, 3 and 1, so the picture is 4x2. Indices 0,
    // 1, 2 and 9 print as "0-2 9".
    EXPECT_EQ(run.out, "{\n  \"file\": \"s.pcx\",\n  \"bytes\": 905,\n  \"kind\": \"PCX\",\n"
                       "  \"manufacturer\": 10,\n  \"version\": 5,\n  \"encoding\": 1,\n  \"bits\": 8,\n"
                       "  \"planes\": 1,\n  \"window\": \"0,0,3,1\",\n  \"bytes_per_line\": 4,\n"
                       "  \"scan_lines\": true,\n  \"ends_early\": false,\n  \"palette_marker\": true,\n"
                       "  \"width\": 4,\n  \"height\": 2,\n  \"indices_count\": 4,\n  \"indices\": \"0-2 9\"\n}\n");
}
// A colour PNG has no indices of its own: its header and size only, and with
// --palette the indices its colours map to.
TEST(Info, AColourPngShowsItsIndicesOnlyThroughAPalette) {
    ScratchDir dir;
    dir.write("c.png", colour_png(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}, false));
    dir.write_text("p.gpl", "GIMP Palette\n0 0 0\n0 0 255\n255 0 0\n");
    // The part that both runs share. No palette entries are counted, because --palette lends the
    // picture colours to look up and does not change the file.
    const std::string header = "kind: PNG\ncolour_type: RGB\nbits: 8\ninterlaced: false\npalette_entries: 0\n"
                               "transparent_entries: 0\n";
    const RunResult bare = run_cutter(dir, {"info", "c.png"});
    EXPECT_EQ(bare.status, 0) << bare.err;
    // The comparison starts at "kind:", which leaves out the lines before it; the file's size in
    // bytes depends on how the PNG was compressed.
    EXPECT_EQ(bare.out.substr(bare.out.find("kind:")), header + "width: 2\nheight: 1\n");
    const RunResult mapped = run_cutter(dir, {"info", "c.png", "--palette", "p.gpl"});
    EXPECT_EQ(mapped.status, 0) << mapped.err;
    // Red is entry 2 and blue entry 1 of p.gpl, so the indices in use are 1-2. The frame count,
    // the guess and the indices are printed only once the picture has been read to indices.
    EXPECT_EQ(mapped.out.substr(mapped.out.find("kind:")),
              header + "frames: 1\nguessed: \nwidth: 2\nheight: 1\nindices_count: 2\nindices: 1-2\n");
}
}  // namespace
