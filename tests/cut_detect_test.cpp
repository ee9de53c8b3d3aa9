// kelmosa-cut detect on real sheets: several background indices, sprites in cells
// drawn with lines of a frame colour, and boxes inside other boxes; each sprite's
// box checked through the atlas data and its pixels through the PNG it wrote.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cut/detect.h"
#include "support/atlas_frames.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/sheet_rows.h"

namespace {
struct DetectCase {
    const char* name;
    SheetRows sheet;
    std::vector<std::string> options;         // after detect s.pcx
    std::vector<std::array<int, 4>> boxes;    // x, y, w, h of each sprite, in reading order
};

void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }

class DetectSheets : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectSheets, FindsEachSpriteAndCutsItsPixels) {
    const DetectCase& c = GetParam();
    ScratchDir dir;
    write_sheet(dir, "s.pcx", c.sheet);
    std::vector<std::string> args = {"detect", "s.pcx"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-o", "{i}.png", "--data", "-"});
    const RunResult r = run_cutter(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ReadFrame> got = read_frames(r.out);
    ASSERT_EQ(got.size(), c.boxes.size()) << r.out;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const auto& [x, y, w, h] = c.boxes[k];
        SCOPED_TRACE(got[k].name);
        EXPECT_EQ(std::vector<int>({got[k].x, got[k].y, got[k].w, got[k].h}), std::vector<int>({x, y, w, h}));
        const auto png = read_indexed_png(dir.file(std::to_string(k) + ".png"));
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, w);
        EXPECT_EQ(png->height, h);
        EXPECT_TRUE(bytes_match(png->indices, box_of(c.sheet, x, y, w, h), w));
    }
    EXPECT_FALSE(dir.exists(std::to_string(got.size()) + ".png"));
}

const SheetRows STRIPED = {
    "5555555555",
    "5.11.5.22.",
    "5.11.5....",
    "5555555555",
};

const SheetRows FRAMED = {
    "............",
    ".7777777777.",
    ".7..1.7...7.",
    ".7.11.7.2.7.",
    ".7777777777.",
    ".7.3..7...7.",
    ".7....7...7.",
    ".7777777777.",
};

const SheetRows NESTED = {
    "111111.",
    "1....1.",
    "1.22.1.",
    "1....1.",
    "111111.",
    ".......",
    "3......",
};

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectSheets,
    ::testing::Values(
        DetectCase{"one_background_keeps_the_other", STRIPED, {"--background", "5"}, {{1, 1, 4, 2}, {6, 1, 4, 2}}},
        DetectCase{"several_backgrounds", STRIPED, {"--background", "0,5"}, {{2, 1, 2, 2}, {7, 1, 2, 1}}},
        // the margin outside the lines reaches the edge, and is no cell
        DetectCase{"frame_colour_cells_are_the_interiors", FRAMED, {"--frame-colour", "7"},
                   {{2, 2, 4, 2}, {7, 2, 3, 2}, {2, 5, 4, 2}, {7, 5, 3, 2}}},
        // an empty cell keeps its top-left pixel, as a trimmed grid cell does
        DetectCase{"frame_colour_trimmed", FRAMED, {"--frame-colour", "7", "--trim"},
                   {{3, 2, 2, 2}, {8, 3, 1, 1}, {3, 5, 1, 1}, {7, 5, 1, 1}}},
        DetectCase{"frame_colour_with_its_own_background", FRAMED, {"--frame-colour", "7", "--trim", "--background", "1"},
                   {{2, 2, 4, 2}, {7, 2, 3, 2}, {2, 5, 4, 2}, {7, 5, 3, 2}}},
        DetectCase{"boxes_inside_boxes_are_dropped", NESTED, {}, {{0, 0, 6, 5}, {0, 6, 1, 1}}},
        DetectCase{"keep_contained", NESTED, {"--keep-contained"}, {{0, 0, 6, 5}, {2, 2, 2, 1}, {0, 6, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DetectWordsCase {
    const char* name;
    std::vector<std::string> options;
    std::string error;
};

void PrintTo(const DetectWordsCase& c, std::ostream* out) { *out << c.name; }

class DetectWords : public ::testing::TestWithParam<DetectWordsCase> {};

TEST_P(DetectWords, RefusesWithOneLine) {
    ScratchDir dir;
    write_sheet(dir, "s.pcx", STRIPED);
    std::vector<std::string> args = {"detect", "s.pcx", "-o", "{i}.png"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const RunResult r = run_cutter(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kelmosa-cut: " + GetParam().error + "\n");
    EXPECT_FALSE(dir.exists("0.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectWords,
    ::testing::Values(
        DetectWordsCase{"empty_index", {"--background", "0,,5"},
                        "--background: expected indices 0 to 255 parted by commas, not \"0,,5\""},
        DetectWordsCase{"index_past_255", {"--background", "0,256"},
                        "--background: expected an index 0 to 255, not \"256\""},
        DetectWordsCase{"frame_colour_also_background", {"--background", "0,7", "--frame-colour", "7"},
                        "--frame-colour: is also a --background index"}),
    [](const auto& info) { return std::string(info.param.name); });
// Of two boxes the same, the later goes; a box touching another's edge from inside
// is inside it; one reaching a pixel past it is not.
TEST(DropContained, KeepsTheOuterBoxesInTheirOrder) {
    std::vector<FoundBox> boxes = {{5, 5, 2, 2, 0, 0}, {0, 0, 10, 10, 0, 0}, {0, 0, 10, 10, 0, 0},
                                   {8, 8, 2, 2, 0, 0}, {9, 9, 2, 2, 0, 0}, {40, 0, 1, 1, 0, 0}};
    drop_contained(boxes);
    std::vector<std::array<int, 4>> kept;
    for (const FoundBox& b : boxes) kept.push_back({b.x, b.y, b.w, b.h});
    EXPECT_EQ(kept, (std::vector<std::array<int, 4>>{{0, 0, 10, 10}, {9, 9, 2, 2}, {40, 0, 1, 1}}));
}
}  // namespace

