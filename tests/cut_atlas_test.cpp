// kelmosa-cut's atlas data for grid, detect and the lines of a cut list: each
// format's exact text, trims checked pixel for pixel against the sheet, pivots,
// tags and the errors of their options.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/atlas_frames.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/sheet_rows.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A string, because gtest prints a mismatch of strings as readable text and one of byte vectors as
// numbers.
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Two 4x4 cells side by side, a dot standing for pixel 0. The left cell's pixels fill a 2x2 box at
// 1,1. The right cell's fill a box 2 wide and 3 high at 4,0, because the lone 7 in the third row
// stretches it downwards. The boxes expected in the tests below follow from this drawing, so a
// changed pixel here changes them too.
const std::vector<std::string> TWO_CELLS = {
    "....12..",
    ".34.....",
    ".56..7..",
    "........",
};

// ---- each format, byte for byte, the same on every run ----

class AtlasFormat : public ::testing::TestWithParam<std::string> {};

// The options are chosen so that one run gives each format trimmed frames, a pivot, a tag with a
// direction and a duration to write. The expected text is a fixture named after the format, so a
// new format needs both a value in the list below and a file atlas/grid_NAME.json.
TEST_P(AtlasFormat, WritesItsTextTheSameEveryRun) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx", TWO_CELLS);
    const std::vector<std::string> args = {"grid", "s.pcx", "--cell", "4x4", "--trim", "--pivot", "0.25,1",
                                           "--tags", "walk:2:pingpong", "--duration", "50", "-o", "c/{i}.png",
                                           "--data", "out/s.json", "--data-format", GetParam()};
    // The fixture goes into a scratch folder of its own, apart from the files the cutter reads and
    // writes.
    ScratchDir want;
    want.copy_fixture("atlas/grid_" + GetParam() + ".json", "want.json");
    Bytes first;
    // Both runs use the same folder, so the second one also has to replace the outputs of the
    // first.
    for (int run = 0; run < 2; ++run) {
        const RunResult r = run_cutter(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(text_of(dir.read("out/s.json")), text_of(want.read("want.json")));
        // The first run's sprite becomes the reference, so the comparison below says something
        // only on the second run. The data text needs no such copy: it is held against the fixture
        // both times.
        if (run == 0) first = dir.read("c/1.png");
        EXPECT_TRUE(bytes_match(dir.read("c/1.png"), first));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtlasFormat,
                         ::testing::Values("texturepacker-hash", "texturepacker-array", "aseprite-hash",
                                           "aseprite-array", "kelmosa"),
                         [](const auto& info) {
                             // gtest takes only letters, digits and underscores in a case's name,
                             // so texturepacker-hash is listed as texturepacker_hash. GetParam()
                             // keeps the hyphen, which the option and the fixture's file name
                             // need.
                             std::string name = info.param;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// ---- trim: the frame is where the pixels are, and the output is those pixels ----

struct TrimCase {
    const char* name;
    std::vector<std::string> sheet;
    std::vector<std::string> options;  // after grid s.pcx
    // The frame box is counted from the sheet's corner, the source place from the cell's. For the
    // right cell of TWO_CELLS, trimmed, that is 4, 0, 2, 3 on the sheet, then 0, 0 in a cell of 4,
    // 4.
    std::vector<ReadFrame> frames;     // name, frame box, rotated, trimmed, source place and size
};

// gtest finds this by the argument's type and prints the case's name in a failure, instead of the
// bytes of the struct.
void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }

class AtlasTrim : public ::testing::TestWithParam<TrimCase> {};

// Checks the two results of one run against each other's source: the data against the expected
// frames, and each PNG against the pixels of the drawn sheet inside the expected box. A frame's
// name is also its output's file name, which is how the loop finds the PNG.
TEST_P(AtlasTrim, FramesHoldTheSpritesPixelsAndWhereTheyStood) {
    const TrimCase& c = GetParam();
    ScratchDir dir;
    write_sheet(dir, "s.pcx", c.sheet);
    std::vector<std::string> args = {"grid", "s.pcx"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-o", "{i}.png", "--data", "s.json"});
    const RunResult r = run_cutter(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(text_of(dir.read("s.json")));
    EXPECT_EQ(got, c.frames);
    // Goes through the expected frames, not those read back, so a wrong box in the data cannot
    // also move the pixels it is compared with.
    for (const ReadFrame& w : c.frames) {
        SCOPED_TRACE(w.name);
        const auto png = read_indexed_png(dir.file(w.name));
        // Has to stop the test when there is no image, since the lines below look inside it.
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, w.w);
        EXPECT_EQ(png->height, w.h);
        EXPECT_TRUE(bytes_match(png->indices, box_of(c.sheet, w.x, w.y, w.w, w.h), w.w));
        EXPECT_EQ(png->rgb, palette_of(3));
    }
}

// With a margin and a spacing of 1, the second 2x1 cell starts at column 1 + 2 + 1 = 4 and the
// second row of cells at 1 + 1 + 1 = 3. An empty cell still gives a 1x1 frame, so frame numbers do
// not shift. In the padded case the sheet is 3 wide and the second cell covers columns 2 and 3:
// column 2 is background and trimmed away, while the 0s of column 3 count as pixels, which leaves
// a frame at 3,0, wholly past the sheet's edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasTrim,
    ::testing::Values(
        TrimCase{"untrimmed_cells_are_whole",
                 TWO_CELLS,
                 {"--cell", "4x4"},
                 {{"0.png", 0, 0, 4, 4, false, false, 0, 0, 4, 4}, {"1.png", 4, 0, 4, 4, false, false, 0, 0, 4, 4}}},
        TrimCase{"trimmed_to_the_pixels_not_0",
                 TWO_CELLS,
                 {"--cell", "4x4", "--trim"},
                 {{"0.png", 1, 1, 2, 2, false, true, 1, 1, 4, 4}, {"1.png", 4, 0, 2, 3, false, true, 0, 0, 4, 4}}},
        TrimCase{"background_of_its_own",
                 {"5555", "5155", "5555"},
                 {"--cell", "4x3", "--trim", "--background", "5"},
                 {{"0.png", 1, 1, 1, 1, false, true, 1, 1, 4, 3}}},
        TrimCase{"transparent_index_when_no_background",
                 {"7777", "7717", "7727"},
                 {"--cell", "4x3", "--trim", "--transparent", "7"},
                 {{"0.png", 2, 1, 1, 2, false, true, 2, 1, 4, 3}}},
        TrimCase{"empty_cell_keeps_its_top_left_pixel",
                 {"....", "...."},
                 {"--cell", "2x2", "--trim"},
                 {{"0.png", 0, 0, 1, 1, false, true, 0, 0, 2, 2}, {"1.png", 2, 0, 1, 1, false, true, 0, 0, 2, 2}}},
        TrimCase{"margin_and_spacing_name_offset_and_gap",
                 {".......", ".1..2..", ".......", ".3..4.."},
                 {"--cell", "2x1", "--margin", "1,1", "--spacing", "1,1", "--trim"},
                 {{"0.png", 1, 1, 1, 1, false, true, 0, 0, 2, 1},
                  {"1.png", 4, 1, 1, 1, false, true, 0, 0, 2, 1},
                  {"2.png", 1, 3, 1, 1, false, true, 0, 0, 2, 1},
                  {"3.png", 4, 3, 1, 1, false, true, 0, 0, 2, 1}}},
        TrimCase{"padded_cell_past_the_edge_with_a_background_not_0",
                 {"555", "515"},
                 {"--cell", "2x2", "--partial", "pad", "--trim", "--background", "5"},
                 // off the sheet the pad is 0, which is not the background
                 {{"0.png", 1, 1, 1, 1, false, true, 1, 1, 2, 2}, {"1.png", 3, 0, 1, 2, false, true, 1, 0, 2, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// No cell size is given: the two sprites are found from their pixels. The 1s lie at 1,1 and are 2
// wide, the 2s stand at 4,2 and are 2 high, and the frames come in that order.
TEST(AtlasDetect, FramesPointIntoTheSheet) {
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", {"......", ".11...", "....2.", "....2."});
    // A data file of "-" sends the data to standard output, so it is read from r.out here.
    const RunResult r = run_cutter(dir, {"detect", "sheet.pcx", "--trim", "--data", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(r.out);
    ASSERT_EQ(got.size(), 2u);
    // Without -o the name is made from the sheet's, without its extension, and the frame's number.
    // It only labels the frame, and no file of that name may appear.
    EXPECT_EQ(got[0].name, "sheet_0");
    EXPECT_EQ(std::vector<int>({got[0].x, got[0].y, got[0].w, got[0].h}), std::vector<int>({1, 1, 2, 1}));
    EXPECT_EQ(std::vector<int>({got[1].x, got[1].y, got[1].w, got[1].h}), std::vector<int>({4, 2, 1, 2}));
    EXPECT_EQ(read_image(r.out), "sheet.pcx");
    EXPECT_FALSE(dir.exists("sheet_0"));
}

// ---- meta.image is the sheet, as a name from the data file's folder ----

TEST(AtlasSheet, NamesTheSheetFromTheDataFilesFolder) {
    // The cutter runs in the same folder each time and only the data file moves, so the sheet's
    // path has to be worked out from the data file's place and not from the working folder. From
    // out/deep that is two steps up, then down into art.
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("art"));
    write_sheet(dir, "art/s.pcx", TWO_CELLS);
    // Only art is made beforehand, so the last case also needs the folders out and deep to be
    // created on the way.
    for (const auto& [data, image] : {std::pair{"d.json", "art/s.pcx"}, std::pair{"art/d.json", "s.pcx"},
                                      std::pair{"out/deep/d.json", "../../art/s.pcx"}}) {
        const RunResult r = run_cutter(dir, {"grid", "art/s.pcx", "--cell", "4x4", "--data", data});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_image(text_of(dir.read(data))), image) << data;
    }
}

// ---- pivots and tags: what each option's words give ----

struct WordsCase {
    const char* name;
    std::vector<std::string> options;  // after grid s.pcx --cell 4x4 --data - --data-format aseprite-hash
    std::vector<std::string> lines;    // each in the text, or the error's words when status is 2
    // Left out by the cases that succeed; those that expect an error give 2 for a mistake in the
    // options.
    int status = 0;
};

void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.name; }

class AtlasWords : public ::testing::TestWithParam<WordsCase> {};

// One body serves both outcomes. On success each line needs only to occur somewhere in the data;
// on an error the line has to be the whole of standard error, so an error case can hold just one
// line.
TEST_P(AtlasWords, GiveTheirFieldsOrOneClearError) {
    const WordsCase& c = GetParam();
    ScratchDir dir;
    // 16 by 8 pixels, so 4x4 cells make two rows of four: frames 0 to 7. The tag ranges and the
    // counts in the error texts below rest on these numbers.
    write_sheet(dir, "s.pcx", {"1234567812345678", "1234567812345678", "1234567812345678", "1234567812345678",
                               "1234567812345678", "1234567812345678", "1234567812345678", "1234567812345678"});
    std::vector<std::string> args = {"grid", "s.pcx", "--cell", "4x4"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run_cutter(dir, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& line : c.lines) {
        if (c.status == 0) {
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
        } else {
            EXPECT_EQ(r.err, "kelmosa-cut: " + line + "\n");
        }
    }
}

// Standard output carries the data, because the test searches r.out and reads no file.
const std::vector<std::string> ASE = {"--data", "-", "--data-format", "aseprite-hash"};

// The common options come first and the case's own after them. Cases about another format, or
// about giving no data at all, write out their whole list instead.
std::vector<std::string> ase(std::vector<std::string> more) {
    std::vector<std::string> all = ASE;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Pixel pivots are divided by the cell's size: 3px,1px in a 4x4 cell gives 0.75 and 0.25. Tags
// without counts take a row each, so idle is 0 to 3 and walk 4 to 7. Counted tags follow one
// another: a:3 is 0 to 2 and b:5 is 3 to 7, while a:4,b:5 would need 9 of the 8 frames. Counts may
// stop short of the last frame, as a:2 does. Where no format is named, the texturepacker form with
// its animations is what comes out.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasWords,
    ::testing::Values(
        WordsCase{"pivot_fractions", ase({"--pivot", "0.5,1"}), {"\"pivot\": {\"x\": 0.5, \"y\": 1}"}},
        WordsCase{"pivot_pixels_of_the_whole_sprite", ase({"--pivot", "3px,1px"}),
                  {"\"pivot\": {\"x\": 0.75, \"y\": 0.25}"}},
        WordsCase{"pivot_pixels_of_the_untrimmed_size", ase({"--pivot", "2px,4px", "--trim"}),
                  {"\"pivot\": {\"x\": 0.5, \"y\": 1}"}},
        WordsCase{"no_pivot_unless_asked", ase({}), {"\"duration\": 100\n"}},
        WordsCase{"duration", ase({"--duration", "40"}), {"\"duration\": 40\n"}},
        WordsCase{"tags_name_rows",
                  ase({"--tags", "idle,walk:reverse"}),
                  {"{\"name\": \"idle\", \"from\": 0, \"to\": 3, \"direction\": \"forward\"}",
                   "{\"name\": \"walk\", \"from\": 4, \"to\": 7, \"direction\": \"reverse\"}"}},
        WordsCase{"tags_count_frames",
                  ase({"--tags", "a:3,b:5:pingpong"}),
                  {"{\"name\": \"a\", \"from\": 0, \"to\": 2, \"direction\": \"forward\"}",
                   "{\"name\": \"b\", \"from\": 3, \"to\": 7, \"direction\": \"pingpong\"}"}},
        WordsCase{"tags_in_texturepacker_are_animations",
                  {"--data", "-", "--tags", "a:2", "-o", "{i}.spr"},
                  {"\"animations\": {\n  \"a\": [\"0.spr\", \"1.spr\"]\n}"}},
        WordsCase{"pivot_mixed", ase({"--pivot", "1,2px"}),
                  {"--pivot: expected X,Y as fractions (0.5,1) or pixels (8px,15px), not \"1,2px\""}, 2},
        WordsCase{"pivot_one_number", ase({"--pivot", "0.5"}),
                  {"--pivot: expected X,Y as fractions (0.5,1) or pixels (8px,15px), not \"0.5\""}, 2},
        WordsCase{"more_tags_than_rows", ase({"--tags", "a,b,c"}), {"--tags: more tags than the 2 rows of frames"}, 2},
        WordsCase{"tag_past_the_frames", ase({"--tags", "a:4,b:5"}),
                  {"--tags: \"b:5\" runs past the last of the 8 frames"}, 2},
        WordsCase{"tags_some_counted", ase({"--tags", "a:2,b"}),
                  {"--tags: give every tag a count of frames, or none (one row each)"}, 2},
        WordsCase{"tag_direction_unknown", ase({"--tags", "a:2:sideways"}),
                  {"--tags: expected NAME[:COUNT][:forward|reverse|pingpong], not \"a:2:sideways\""}, 2},
        WordsCase{"tag_without_name", ase({"--tags", "a,"}),
                  {"--tags: expected NAME[:COUNT][:forward|reverse|pingpong], not \"\""}, 2},
        WordsCase{"format_unknown", {"--data", "-", "--data-format", "xml"},
                  {"--data-format: expected texturepacker-hash, texturepacker-array, aseprite-hash, aseprite-array "
                   "or kelmosa, not \"xml\""}, 2},
        WordsCase{"pivot_without_data", {"--pivot", "0,0", "-o", "{i}.spr"},
                  {"--pivot: is for atlas data: give --data FILE too"}, 2},
        WordsCase{"tags_without_data", {"--tags", "a", "-o", "{i}.spr"},
                  {"--tags: is for atlas data: give --data FILE too"}, 2},
        WordsCase{"neither_outputs_nor_data", {}, {"-o: give the outputs' names, or --data FILE for the data only"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Giving --data alone is a complete request: the frames get names from the sheet, as s_1 here, but
// nothing is cut.
TEST(AtlasSheet, DataOnlyWritesNoSprites) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx", TWO_CELLS);
    const RunResult r = run_cutter(dir, {"grid", "s.pcx", "--cell", "4x4", "--data", "s.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(text_of(dir.read("s.json")));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].name, "s_1");
    EXPECT_FALSE(dir.exists("s_0"));
    EXPECT_FALSE(dir.exists("s_1"));
}

// A line of a list takes the same options as the command line, its own --data among them, and
// writes both its sprites and that data file. This differs from --data on the run itself, tested
// below, which gathers several lines.
TEST(AtlasSheet, IsALineOfACutList) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx", TWO_CELLS);
    dir.write_text("l.txt", "grid s.pcx --cell 4x4 --trim -o {i}.spr --data d.json --data-format aseprite-array\n");
    const RunResult r = run_cutter(dir, {"run", "l.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(text_of(dir.read("d.json")));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(std::vector<int>({got[0].x, got[0].y, got[0].w, got[0].h}), std::vector<int>({1, 1, 2, 2}));
    EXPECT_TRUE(dir.exists("0.spr"));
}

// ---- run --data: every line's sprites, as frames of one file ----

struct ListCase {
    const char* name;
    // Paths in the list count from the list's own folder, so s.pcx is l/s.pcx and an output a.png
    // lands at l/a.png.
    std::string list;                 // l/list.txt, beside l/s.pcx
    std::vector<std::string> args;    // after run l/list.txt
    std::vector<ReadFrame> frames;    // name, box, rotated, trimmed, source place and size
    std::vector<std::string> lines;   // each in the data, or standard error's one line when status is not 0
    int status = 0;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class AtlasList : public ::testing::TestWithParam<ListCase> {};

// The list lies in l while the data file goes to the working folder, so the two kinds of path
// cannot be mixed up unnoticed: the image has to be named l/s.pcx although the list says s.pcx.
TEST_P(AtlasList, GathersEveryLinesFrames) {
    const ListCase& c = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("l"));
    write_sheet(dir, "l/s.pcx", TWO_CELLS);
    // The second sheet is there so that a list naming both fails for having two sheets, not for a
    // missing file.
    write_sheet(dir, "l/t.pcx", TWO_CELLS);
    dir.write_text("l/list.txt", c.list);
    std::vector<std::string> args = {"run", "l/list.txt", "--data", "d.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_cutter(dir, args);
    ASSERT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.err, "kelmosa-cut: " + c.lines.at(0) + "\n");
        // A refused run leaves nothing behind, neither the data nor the first line's sprite,
        // although that line alone would be fine. The check therefore has to come before any
        // cutting.
        EXPECT_FALSE(dir.exists("d.json"));
        EXPECT_FALSE(dir.exists("l/a.png"));
        return;
    }
    const std::string text = text_of(dir.read("d.json"));
    EXPECT_EQ(read_image(text), "l/s.pcx");
    const std::vector<ReadFrame> got = read_frames(text);
    // The frames stand in the order of the list's lines, and within a grid line in the order of
    // its cells.
    EXPECT_EQ(got, c.frames) << text;
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

// Here a tag without a count takes one line's frames: the grid line gives two, so "two" is 1 to 2
// and "three" is 3. The cut is not trimmed, so its source size is its own 2x2, while the trim line
// takes the whole 8x4 sheet as its source. The pivot 1px,2px becomes 0.25 and 0.5, divided by the
// 4x4 cell and not by the trimmed 2x2 box. A line's own pivot wins over the run's. Two sheets end
// with status 1, too many tags with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasList,
    ::testing::Values(
        ListCase{"cut_grid_and_trim_lines_each_a_row",
                 "cut s.pcx --rect 2x2+1+1 -o a.png --pivot 0.5,1\n"
                 "grid s.pcx --cell 4x4 --trim -o g{i}.png --pivot 1px,2px\n"
                 "trim s.pcx -o t.png\n",
                 {"--data-format", "aseprite-array", "--tags", "one,two,three:reverse"},
                 {{"a.png", 1, 1, 2, 2, false, false, 0, 0, 2, 2},
                  {"g0.png", 1, 1, 2, 2, false, true, 1, 1, 4, 4},
                  {"g1.png", 4, 0, 2, 3, false, true, 0, 0, 4, 4},
                  {"t.png", 1, 0, 5, 3, false, true, 1, 0, 8, 4}},
                 {"\"filename\": \"a.png\",\n    \"frame\": {\"x\": 1, \"y\": 1, \"w\": 2, \"h\": 2},\n    \"rotated\": "
                  "false,\n    \"trimmed\": false,\n    \"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2},\n"
                  "    \"sourceSize\": {\"w\": 2, \"h\": 2},\n    \"pivot\": {\"x\": 0.5, \"y\": 1}",
                  "\"sourceSize\": {\"w\": 4, \"h\": 4},\n    \"pivot\": {\"x\": 0.25, \"y\": 0.5}",
                  "{\"name\": \"one\", \"from\": 0, \"to\": 0, \"direction\": \"forward\"}",
                  "{\"name\": \"two\", \"from\": 1, \"to\": 2, \"direction\": \"forward\"}",
                  "{\"name\": \"three\", \"from\": 3, \"to\": 3, \"direction\": \"reverse\"}"}},
        ListCase{"the_runs_pivot_for_lines_without_their_own",
                 "cut s.pcx --rect 2x2+1+1 -o a.png\ncut s.pcx --rect 1x1+0+0 -o b.png --pivot 0,0\n",
                 {"--pivot", "0.5,0.5"},
                 {{"a.png", 1, 1, 2, 2, false, false, 0, 0, 2, 2}, {"b.png", 0, 0, 1, 1, false, false, 0, 0, 1, 1}},
                 {"\"sourceSize\": {\"w\": 2, \"h\": 2},\n    \"pivot\": {\"x\": 0.5, \"y\": 0.5}",
                  "\"sourceSize\": {\"w\": 1, \"h\": 1},\n    \"pivot\": {\"x\": 0, \"y\": 0}"}},
        ListCase{"two_sheets",
                 "cut s.pcx --rect 2x2+1+1 -o a.png\ncut t.pcx --rect 2x2+1+1 -o b.png\n",
                 {},
                 {},
                 {"--data: the list cuts from s.pcx and from t.pcx; atlas data points into one sheet (pack them into "
                  "one atlas instead)"},
                 1},
        ListCase{"tags_past_the_lines", "cut s.pcx --rect 2x2+1+1 -o a.png\n", {"--tags", "a,b"}, {},
                 {"--tags: more tags than the 1 rows of frames"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A cut has no --data of its own, so a pivot on it is of use only to a run that gathers data. The
// same message is wanted whether the cut stands in a list run without --data or is given directly.
TEST(AtlasList, APivotOnACutLineNeedsTheRunsData) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx", TWO_CELLS);
    dir.write_text("list.txt", "cut s.pcx --rect 2x2+1+1 -o a.png --pivot 0,0\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"run", "list.txt"}, std::vector<std::string>{"cut", "s.pcx", "--rect", "2x2+1+1", "-o",
                                                                                 "a.png", "--pivot", "0,0"}}) {
        const RunResult r = run_cutter(dir, args);
        EXPECT_NE(r.status, 0);
        // Searched for and not compared whole, so other words may stand before the message.
        EXPECT_NE(r.err.find("--pivot: is for atlas data: give --data FILE to the run of a cut list\n"), std::string::npos)
            << r.err;
        EXPECT_FALSE(dir.exists("a.png"));
    }
}

// The input is atlas data, not a list of commands, and its frames go out in another format.
// Trimming and rotation have to survive the trip: the second frame keeps its 3x3 box, its place
// 1,1 and its untrimmed size of 5x4, and the third is still marked as rotated.
TEST(AtlasList, DataOfAnotherToolRunAsAListIsWrittenAgain) {
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.copy_fixture("slice/texturepacker_hash.json", "in.json");
    const RunResult r = run_cutter(dir, {"run", "in.json", "--data", "out.json", "--data-format", "texturepacker-array",
                                         "-o", "f/{name}.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(text_of(dir.read("out.json")));
    ASSERT_EQ(got.size(), 4u);
    // The frame's name fills {name} with its slash kept, so walk/0 becomes a file in a folder walk
    // under f.
    EXPECT_EQ(got[1].name, "f/walk/0.png");
    // The flag stands among the numbers as 1 for true.
    EXPECT_EQ(std::vector<int>({got[1].x, got[1].y, got[1].w, got[1].h, got[1].trimmed, got[1].source_x,
                                got[1].source_y, got[1].source_w, got[1].source_h}),
              std::vector<int>({4, 0, 3, 3, 1, 1, 1, 5, 4}));
    EXPECT_TRUE(got[2].rotated);
    EXPECT_EQ(std::vector<int>({got[2].x, got[2].y, got[2].w, got[2].h}), std::vector<int>({8, 1, 3, 2}));
    EXPECT_EQ(read_image(text_of(dir.read("out.json"))), "sheet.pcx");
}
// Slices in the input give files but no entries in the data: the count stays at three frames,
// while hitbox, which is not among them, is still written as a PNG.
TEST(AtlasList, SlicesAreCutButAreNoFrames) {
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.copy_fixture("slice/aseprite_hash.json", "in.json");
    const RunResult r = run_cutter(dir, {"run", "in.json", "--data", "out.json", "-o", "f/{name}.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(text_of(dir.read("out.json")));
    ASSERT_EQ(got.size(), 3u);
    // A space in a frame's name is kept in the output's name.
    EXPECT_EQ(got[2].name, "f/sheet 2.png");
    EXPECT_TRUE(dir.exists("f/hitbox.png"));
}
}  // namespace
