// kelmosa-cut tiles: the picture is built back from the tile sheet and the map, in
// each map format, and compared with every cell pixel for pixel; tiles come in the
// order they first appear, each distinct one once, its mirrors matched with --flips.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "formats/png/png_write.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A map word holds the tile's number in its low 14 bits and the mirrors in the two above: 0x4001
// is tile 1 mirrored left to right, 0xC001 the same tile mirrored both ways. NUMBER masks the
// mirrors off, so it is also the highest number a word can hold, 16383.
constexpr unsigned H_BIT = 1u << 14, V_BIT = 1u << 15, NUMBER = (1u << 14) - 1;

// 256 entries of three bytes. An entry's red is 33 * entry + 17 * seed modulo 256, and 33 is odd,
// so no two entries share a red and a changed or reordered palette can't pass for the same one.
Bytes palette_of(int seed) {
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 11 + seed * 17) & 0xFF);
    return rgb;
}

// A cell: tile `seed` (never alike under a mirror unless seed is 0: all one colour),
// mirrored as asked.
struct Cell {
    int seed;
    bool h = false, v = false;
};

// For seeds above 0 the result lies in 1 to 200, so a cell never holds the 250 that picture_of
// puts around the cells. Seed 1 starts 32, 39 along its top row; seed 2 starts at 63.
int tile_pixel(int seed, int x, int y) { return seed == 0 ? 9 : 1 + (seed * 31 + x * 7 + y * y * 13 + x * y) % 200; }

struct Layout {
    int cell_w, cell_h, columns, rows;
    // The margin lies at the left and the top only; spacing lies between neighbouring cells, not
    // after the last. The cases fill this struct by position, so the order of the fields matters.
    int margin_x = 0, margin_y = 0, spacing_x = 0, spacing_y = 0;
    int extra_w = 0, extra_h = 0;  // a part cell past the last, which is no tile
};

// The picture: the cells in place, 250 in the margin, the spacing and past the cells.
Bytes picture_of(const Layout& l, const std::vector<Cell>& cells, int& width, int& height) {
    // Three columns of 4 with a margin of 2 and a spacing of 1 give 2 + 12 + 2 = 16 pixels: one
    // gap fewer than there are columns.
    width = l.margin_x + l.columns * l.cell_w + (l.columns - 1) * l.spacing_x + l.extra_w;
    height = l.margin_y + l.rows * l.cell_h + (l.rows - 1) * l.spacing_y + l.extra_h;
    Bytes out(std::size_t(width) * height, 250);
    for (int r = 0; r < l.rows; ++r) {
        for (int c = 0; c < l.columns; ++c) {
            // Cells are listed row by row, and the list must hold columns * rows of them, as
            // nothing here checks its length.
            const Cell& cell = cells[std::size_t(r) * l.columns + c];
            for (int y = 0; y < l.cell_h; ++y) {
                for (int x = 0; x < l.cell_w; ++x) {
                    // A mirrored cell reads its tile from the far side: in a cell 4 wide, x = 0
                    // takes the tile's pixel 3.
                    const int sx = cell.h ? l.cell_w - 1 - x : x, sy = cell.v ? l.cell_h - 1 - y : y;
                    const int px = l.margin_x + c * (l.cell_w + l.spacing_x) + x;
                    const int py = l.margin_y + r * (l.cell_h + l.spacing_y) + y;
                    out[std::size_t(py) * width + px] = static_cast<std::uint8_t>(tile_pixel(cell.seed, sx, sy));
                }
            }
        }
    }
    return out;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Takes each run of digits as a number and skips whatever lies between, so brackets, commas and
// line ends need no parsing. Digits inside a key would count too, so the JSON is cut down to the
// wanted list first.
std::vector<unsigned> numbers_in(const std::string& text) {
    std::vector<unsigned> out;
    static const std::regex number(R"(\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        out.push_back(static_cast<unsigned>(std::stoul(it->str())));
    }
    return out;
}

// The map's words as .bin holds them, from any of the three formats.
std::vector<unsigned> map_words(const Bytes& file, const std::string& ending) {
    std::vector<unsigned> words;
    if (ending == ".bin") {
        // Low byte first: the bytes 01 40 make 0x4001. An empty file gives no words.
        for (std::size_t k = 0; k + 1 < file.size(); k += 2) words.push_back(file[k] | (file[k + 1] << 8));
        return words;
    }
    const std::string text = text_of(file);
    // The CSV numbers are whole words with the mirror bits already in them: tile 0 mirrored both
    // ways reads 49152.
    if (ending == ".csv") return numbers_in(text);
    // The sizes and the tile count come before the "map" key, so searching for the key keeps them
    // out of the words. The "flips" list may be absent; a missing "map" makes substr throw, which
    // fails the test.
    const std::size_t map_at = text.find("\"map\": ["), flips_at = text.find("\"flips\": [");
    // Stops where the flips begin, or their numbers would be taken for more cells.
    words = numbers_in(text.substr(map_at, flips_at == std::string::npos ? std::string::npos : flips_at - map_at));
    if (flips_at != std::string::npos) {
        const std::vector<unsigned> flips = numbers_in(text.substr(flips_at));
        for (std::size_t k = 0; k < words.size() && k < flips.size(); ++k) {
            // JSON keeps the mirrors apart from the tile numbers: 1 is left to right, 2 top to
            // bottom, 3 both. Moving them into the high bits lets the test treat the three formats
            // alike.
            words[k] |= (flips[k] & 1 ? H_BIT : 0) | (flips[k] & 2 ? V_BIT : 0);
        }
    }
    return words;
}

struct TilesCase {
    const char* name;
    Layout layout;
    std::vector<Cell> cells;
    std::vector<std::string> options;  // after tiles pic.png --cell WxH [--margin] [--spacing]
    std::string map_ending;
    // Tiles expected in the sheet, not counting places left empty in its last row.
    int tiles;
    int flipped = 0;  // cells shown by a mirror
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TilesCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const TilesCase& c, std::ostream* out) { *out << c.name; }

class Tiles : public ::testing::TestWithParam<TilesCase> {};

TEST_P(Tiles, TheSheetAndTheMapGiveBackEveryCell) {
    const TilesCase& c = GetParam();
    const Layout& l = c.layout;
    ScratchDir dir;
    int width = 0, height = 0;
    const Bytes picture = picture_of(l, c.cells, width, height);
    const Bytes rgb = palette_of(2);
    dir.write("pic.png", indexed_png(width, height, picture.data(), rgb.data()));
    const std::string map_name = "out/map" + c.map_ending;
    std::vector<std::string> args = {"tiles", "pic.png", "--cell", std::to_string(l.cell_w) + "x" + std::to_string(l.cell_h),
                                     "-o", "out/sheet.png", "--map", map_name};
    // Left out when both parts are 0, so the plain cases also test the program's defaults.
    if (l.margin_x || l.margin_y) args.insert(args.end(), {"--margin", std::to_string(l.margin_x) + "," + std::to_string(l.margin_y)});
    if (l.spacing_x || l.spacing_y) args.insert(args.end(), {"--spacing", std::to_string(l.spacing_x) + "," + std::to_string(l.spacing_y)});
    args.insert(args.end(), c.options.begin(), c.options.end());
    Bytes first_sheet, first_map;
    // The second run works in the same directory, so it meets the first run's outputs and must
    // leave the same bytes there.
    for (int run = 0; run < 2; ++run) {
        const RunResult r = run_cutter(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (run == 0) {
            first_sheet = dir.read("out/sheet.png");
            first_map = dir.read(map_name);
        }
        EXPECT_TRUE(bytes_match(dir.read("out/sheet.png"), first_sheet)) << "the same bytes every run";
        EXPECT_TRUE(bytes_match(dir.read(map_name), first_map));
    }
    const auto sheet = read_indexed_png(dir.file("out/sheet.png"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rgb, rgb);
    ASSERT_EQ(sheet->width % l.cell_w, 0);
    const int across = sheet->width / l.cell_w;
    // With the next check this fixes the number of rows: 5 tiles in 2 columns need 3 rows, as 6
    // places are enough and the 4 of two rows are not.
    EXPECT_GE(sheet->height / l.cell_h * across, c.tiles);
    EXPECT_LT((sheet->height / l.cell_h - 1) * across, c.tiles) << "no empty row";
    const std::vector<unsigned> words = map_words(dir.read(map_name), c.map_ending);
    // Must stop the test on a mismatch, since the loop below indexes the words by cell.
    ASSERT_EQ(words.size(), c.cells.size());
    // The lowest tile number not met yet. A cell may repeat an earlier number or bring in exactly
    // this one: seeds 1, 2, 1, 1, 3, 2 must read 0, 1, 0, 0, 2, 1, which leaves it at 3.
    unsigned next_new = 0;
    int flipped = 0;
    for (int r = 0; r < l.rows; ++r) {
        for (int col = 0; col < l.columns; ++col) {
            const unsigned word = words[std::size_t(r) * l.columns + col];
            const unsigned tile = word & NUMBER;
            SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(r) + " tile " + std::to_string(tile));
            ASSERT_LE(tile, next_new) << "tiles in the order they first appear";
            if (tile == next_new) ++next_new;
            flipped += (word & (H_BIT | V_BIT)) != 0;
            // Tiles fill the sheet row by row: with 2 across and 4x3 cells, tile 3 starts at x 4,
            // y 3.
            const int tx = int(tile) % across * l.cell_w, ty = int(tile) / across * l.cell_h;
            Bytes got, want;
            for (int y = 0; y < l.cell_h; ++y) {
                for (int x = 0; x < l.cell_w; ++x) {
                    // The word's mirror is applied while reading the sheet, so the result should
                    // be the cell as it stands in the picture, whichever of its forms was stored
                    // as the tile.
                    const int sx = word & H_BIT ? l.cell_w - 1 - x : x, sy = word & V_BIT ? l.cell_h - 1 - y : y;
                    got.push_back(sheet->indices[std::size_t(ty + sy) * sheet->width + tx + sx]);
                    want.push_back(picture[std::size_t(l.margin_y + r * (l.cell_h + l.spacing_y) + y) * width +
                                           l.margin_x + col * (l.cell_w + l.spacing_x) + x]);
                }
            }
            EXPECT_TRUE(bytes_match(got, want, l.cell_w));
        }
    }
    // No number was skipped on the way, so this is how many different tiles the map uses; with
    // --keep-duplicates that is one per cell.
    EXPECT_EQ(int(next_new), c.tiles);
    EXPECT_EQ(flipped, c.flipped);
}

const Layout L3x2{4, 3, 3, 2};

// The form met first becomes the tile: in mirror_both_ways seed 2 appears mirrored first, so its
// plain cell is the one that carries the flip bits. Seed 0 looks the same under a mirror, so its
// mirrored cells must come out unflipped, leaving only the mirrored seed 1 to count.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tiles,
    ::testing::Values(
        TilesCase{"duplicates_removed", L3x2, {{1}, {2}, {1}, {1}, {3}, {2}}, {}, ".csv", 3},
        TilesCase{"keep_duplicates", L3x2, {{1}, {2}, {1}, {1}, {3}, {2}}, {"--keep-duplicates"}, ".csv", 6},
        TilesCase{"mirror_left_to_right", L3x2, {{1}, {1, true}, {2}, {2, true}, {1}, {3}}, {"--flips"}, ".bin", 3, 2},
        TilesCase{"mirror_top_to_bottom", L3x2, {{1}, {1, false, true}, {2}, {2}, {2, false, true}, {3}}, {"--flips"}, ".json", 3, 2},
        TilesCase{"mirror_both_ways", L3x2, {{1}, {1, true, true}, {2, true, true}, {2}, {3}, {3}}, {"--flips"}, ".csv", 3, 2},
        TilesCase{"each_mirror_in_bin", L3x2, {{1}, {1, true}, {1, false, true}, {1, true, true}, {2}, {2, true}}, {"--flips"}, ".bin", 2, 4},
        TilesCase{"each_mirror_in_json", L3x2, {{1}, {1, true}, {1, false, true}, {1, true, true}, {2}, {2, true}}, {"--flips"}, ".json", 2, 4},
        TilesCase{"mirrors_are_new_tiles_without_flips", L3x2, {{1}, {1, true}, {1, false, true}, {1, true, true}, {2}, {2}}, {}, ".bin", 5},
        TilesCase{"alike_under_a_mirror_is_itself", L3x2, {{0}, {0}, {0, true}, {1}, {0, true, true}, {1, true}}, {"--flips"}, ".csv", 2, 1},
        TilesCase{"margin_and_spacing", Layout{4, 3, 3, 2, 2, 1, 1, 3}, {{1}, {2}, {1}, {2}, {3}, {3}}, {}, ".json", 3},
        TilesCase{"part_cells_at_the_edges_are_no_tiles", Layout{4, 3, 3, 2, 1, 2, 0, 0, 3, 2}, {{1}, {2}, {3}, {4}, {5}, {1}}, {}, ".csv", 5},
        TilesCase{"columns_of_the_sheet", L3x2, {{1}, {2}, {3}, {4}, {5}, {1}}, {"--columns", "2"}, ".bin", 5},
        TilesCase{"one_column", L3x2, {{1}, {2}, {3}, {4}, {5}, {6}}, {"--columns", "1"}, ".csv", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TilesSheet, EmptyPlacesAreTheTransparentIndex) {
    ScratchDir dir;
    int width = 0, height = 0;
    const Layout l{2, 2, 3, 1};
    const Bytes picture = picture_of(l, {{1}, {2}, {3}}, width, height);
    dir.write("pic.png", indexed_png(width, height, picture.data(), palette_of(1).data()));
    // Three tiles in two columns leave the fourth place empty. None of their pixels has the value
    // 7, so a 7 in the sheet can only be filling.
    const RunResult r = run_cutter(dir, {"tiles", "pic.png", "--cell", "2x2", "--columns", "2", "--transparent", "7",
                                         "-o", "sheet.png", "--map", "m.csv", "--data", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto sheet = read_indexed_png(dir.file("sheet.png"));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(std::vector<int>({sheet->width, sheet->height}), std::vector<int>({4, 4}));
    // The fourth place covers x 2 to 3 and y 2 to 3 of a sheet 4 wide, hence indices 10, 11, 14
    // and 15.
    EXPECT_TRUE(bytes_match(Bytes({sheet->indices[10], sheet->indices[11], sheet->indices[14], sheet->indices[15]}),
                            Bytes(4, 7)));
    // PNG lets the alpha list be shorter than the palette, entries past its end being opaque, so
    // it need only reach index 7.
    ASSERT_EQ(sheet->alpha.size(), 8u);
    EXPECT_EQ(sheet->alpha[7], 0);
    // Tile 2 is the first of the second row, so its frame starts at x 0, y 2.
    EXPECT_NE(r.out.find("\"sheet_2\": {\n    \"frame\": {\"x\": 0, \"y\": 2, \"w\": 2, \"h\": 2}"), std::string::npos) << r.out;
}

TEST(TilesMap, JsonNamesTheSheetAndItsShape) {
    ScratchDir dir;
    int width = 0, height = 0;
    const Bytes picture = picture_of(Layout{2, 2, 2, 1}, {{1}, {1, true}}, width, height);
    dir.write("pic.png", indexed_png(width, height, picture.data(), palette_of(1).data()));
    const RunResult r = run_cutter(dir, {"tiles", "pic.png", "--cell", "2x2", "--flips", "-o", "art/t.png", "--map", "maps/m.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The image path is relative to the map's own directory, so it climbs out of maps first. The
    // second cell mirrors the first: one tile, number 0 twice, and a flip of 1. map_words relies
    // on this spelling of the keys.
    EXPECT_EQ(text_of(dir.read("maps/m.json")),
              "{\n  \"image\": \"../art/t.png\",\n  \"tile\": {\"w\": 2, \"h\": 2},\n  \"size\": {\"columns\": 2, \"rows\": 1},\n"
              "  \"tiles\": 1,\n  \"map\": [\n    [0, 0]\n  ],\n  \"flips\": [\n    [0, 1]\n  ]\n}\n");
}

struct TilesError {
    const char* name;
    std::vector<std::string> args;  // after tiles
    std::string line;
    // The cases expect 2 where the options themselves are refused, and 1 where the picture or a
    // limit is the trouble.
    int status = 1;
};

void PrintTo(const TilesError& c, std::ostream* out) { *out << c.name; }

class TilesErrors : public ::testing::TestWithParam<TilesError> {};

TEST_P(TilesErrors, AreOneLineAndWriteNothing) {
    const TilesError& c = GetParam();
    ScratchDir dir;
    // 16,512 distinct cells of 2x1: more than a map word's 14 bits number
    Bytes many(256 * 129);
    // Each cell spells its own number k in two pixels, low byte then high byte, so no two are
    // alike: 128 cells in each of 129 rows.
    for (int k = 0; k < 128 * 129; ++k) {
        many[2 * k] = static_cast<std::uint8_t>(k & 0xFF);
        many[2 * k + 1] = static_cast<std::uint8_t>(k >> 8);
    }
    dir.write("many.png", indexed_png(256, 129, many.data(), palette_of(1).data()));
    // Uses only the first two bytes of the buffer, as the picture is 2x1.
    dir.write("small.png", indexed_png(2, 1, many.data(), palette_of(1).data()));
    std::vector<std::string> args = {"tiles"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run_cutter(dir, args);
    EXPECT_EQ(r.status, c.status);
    // Compares the whole error output, so a second line or a missing line end fails as well.
    EXPECT_EQ(r.err, "kelmosa-cut: " + c.line + "\n");
    EXPECT_FALSE(dir.exists("s.png"));
    EXPECT_FALSE(dir.exists("m.bin"));
}

// The many.png cases share one picture and differ in the limit they meet. With a .bin map, 16512
// tiles exceed the 16384 numbers of 14 bits; with a .json map and one column, tiles 1 pixel high
// stack to 16512 pixels, past the side limit; and 1K is read as 1024 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilesErrors,
    ::testing::Values(
        TilesError{"map_of_another_kind", {"small.png", "--cell", "1x1", "-o", "s.png", "--map", "m.txt"},
                   "m.txt: the map's name must end in .json, .csv or .bin", 2},
        TilesError{"flips_and_keep_duplicates", {"small.png", "--cell", "1x1", "--flips", "--keep-duplicates", "-o", "s.png", "--map", "m.bin"},
                   "--flips: matches tiles, which --keep-duplicates does not", 2},
        TilesError{"no_whole_cell", {"small.png", "--cell", "4x4", "-o", "s.png", "--map", "m.bin"}, "small.png: holds no whole cell of 4x4"},
        TilesError{"more_tiles_than_a_word_numbers", {"many.png", "--cell", "2x1", "-o", "s.png", "--map", "m.bin"},
                   "m.bin: 16512 tiles do not fit the 14 bits of a map word (16384 at most)"},
        TilesError{"sheet_too_tall", {"many.png", "--cell", "2x1", "--columns", "1", "-o", "s.png", "--map", "m.json"},
                   "s.png: 16512 tiles in 1 columns make a sheet past 16384 pixels a side; --columns changes its shape"},
        TilesError{"bounded_by_max_bytes", {"many.png", "--cell", "2x1", "--max-bytes", "1K", "-o", "s.png", "--map", "m.json"},
                   "tiles: would plan more than 1024 bytes of outputs; --max-bytes raises the limit"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
