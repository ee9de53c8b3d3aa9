// kelmosa-cut slice, and run given atlas data: the frames and slices that
// TexturePacker, Aseprite, free-tex-packer and pack files name, cut out of their
// sheet and checked pixel for pixel; rotated frames turned back, trimmed ones put
// back in their whole sprite; a file with one bad part writes nothing and says which.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/sheet_rows.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One expected output. The width is read from rows[0], so rows must hold at least one row and all
// rows must be of one length.
struct Wanted {
    std::string file;
    SheetRows rows;  // its pixels, in the sheet's characters
};

// One run that must succeed. Cases fill the fields by position, so a field added anywhere but the
// end shifts the values of every case below. outputs must name at least one file, since the test
// reads outputs[0].
struct SliceCase {
    // Becomes part of the test's name through the lambda at the end of the list, so it must be
    // unique in the suite and made of letters, digits and underscores.
    const char* name;
    std::string data;                 // a file of tests/fixtures/slice
    std::vector<std::string> args;    // {data} and {sheet} stand for the two files
    std::vector<Wanted> outputs;      // every file the run writes
    // Index 0 is a real choice, used by the last case, so -1 stands for a PNG with no tRNS chunk.
    int transparent = -1;             // the tRNS index the PNGs carry
};

// gtest finds this overload by the argument's type. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const SliceCase& c, std::ostream* out) { *out << c.name; }

// The files under a folder, as names from it, but for the run's own .stdout and .stderr.
std::set<std::string> files_under(const std::string& folder) {
    std::set<std::string> out;
    // Goes down into subfolders, and throws if the folder does not exist, which fails the test
    // that asked.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // Forward slashes on any platform, so that the names compare equal to those spelled in the
        // cases, such as walk/0.png.
        const std::string name = fs::relative(e.path(), folder).generic_string();
        // Folders themselves are not listed, only the files in them. The two names are skipped
        // just at the top: a .stdout deeper down would come back as out/.stdout and count as a
        // stray file.
        if (e.is_regular_file() && name != ".stdout" && name != ".stderr") out.insert(name);
    }
    return out;
}

class Slice : public ::testing::TestWithParam<SliceCase> {};

// Runs the cutter twice in one folder. Each run must end with status 0, say nothing on standard
// error, leave exactly the expected set of files, and give each file its size, pixels, palette and
// transparency.
TEST_P(Slice, CutsEveryFrameAsTheEngineDrawsIt) {
    const SliceCase& c = GetParam();
    ScratchDir dir;
    // The run cases pass no sheet on the command line, so the cutter has to find it by the name
    // the data gives. The sheet must therefore keep this name and lie beside the data.
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.copy_fixture("slice/" + c.data, c.data);
    // The inputs lie in the same folder as the outputs, so they belong to the expected set too.
    std::set<std::string> want_files = {"sheet.pcx", c.data};
    for (const Wanted& w : c.outputs) want_files.insert(w.file);
    Bytes first;
    // The second run finds the outputs of the first in place, so it also shows that existing files
    // are replaced and no extra ones appear.
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> args = c.args;
        // Only an argument that is wholly {data} or {sheet} is replaced. A pattern such as
        // out/{name}.png passes through untouched, for the cutter to fill in.
        for (std::string& a : args) a = a == "{data}" ? c.data : a == "{sheet}" ? "sheet.pcx" : a;
        const RunResult r = run_cutter(dir, args);
        // Stops the test here, as the checks below would only repeat one failure for each missing
        // file.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Comparing whole sets catches a file too many as well as one too few.
        EXPECT_EQ(files_under(dir.path), want_files);
        for (const Wanted& w : c.outputs) {
            SCOPED_TRACE(w.file);
            const auto png = read_indexed_png(dir.file(w.file));
            // Must be an ASSERT: the lines below dereference png.
            ASSERT_TRUE(png);
            EXPECT_EQ(png->width, static_cast<int>(w.rows[0].size()));
            EXPECT_EQ(png->height, static_cast<int>(w.rows.size()));
            EXPECT_TRUE(bytes_match(png->indices, pixels_of(w.rows), png->width));
            EXPECT_EQ(png->rgb, palette_of(3));
            // A tRNS chunk lists alpha from index 0 up and may stop early, later indices being
            // opaque. It should end at the transparent index with alpha 0: index 9 needs 10
            // entries, index 0 needs one.
            if (c.transparent >= 0) {
                ASSERT_EQ(png->alpha.size(), std::size_t(c.transparent) + 1);
                EXPECT_EQ(png->alpha.back(), 0);
            } else {
                EXPECT_TRUE(png->alpha.empty());
            }
        }
        // the same bytes on every run
        if (run == 0) first = dir.read(c.outputs[0].file);
        EXPECT_TRUE(bytes_match(dir.read(c.outputs[0].file), first));
    }
}

// Neither turned nor trimmed, so its rows are the same with and without --keep-trim.
const Wanted HERO{"hero.png", {"123", "456"}};
// Trimmed: the sheet holds the 3x3 of letters, and the dots around it are put back to make the 5x4
// sprite, with the letters at 1,1.
const Wanted WALK{"walk/0.png", {".....", ".ABC.", ".DEF.", ".GHI."}};
// Upright, 3x2. A turned frame lies a quarter turn clockwise in TexturePacker's data, which makes
// these rows JK, LM, NO, 2 wide and 3 high. Turning it back the wrong way would give NLJ, OMK.
const Wanted TURNED{"turned.png", {"KMO", "JLN"}};
// Turned and trimmed at once: the stored 2x2 has to be turned upright first, then placed at 0,1 in
// its 3x3 sprite. The trim offset counts in the upright sprite.
const Wanted BOTH{"both.png", {"...", "QS.", "PR."}};

// Takes its Wanted by value, so the shared constants keep their own names.
Wanted in(const std::string& folder, Wanted w) {
    w.file = folder + w.file;
    return w;
}

// {w} and {h} are the upright size: the turned frame is named 2_8_1_3x2 though it covers 2x3 on
// the sheet. In the Aseprite data, slices are numbered on after the frames, so three frames make
// hitbox number 3. Slice bounds count in the whole upright sprite, and a slice with several keys
// gets the key's frame added to its name: spark_0 is cut from frame 0, spark_2 from frame 2. With
// --transparent 9 the restored border is index 9 in place of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slice,
    ::testing::Values(
        SliceCase{"texturepacker_hash",
                  "texturepacker_hash.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "out/{name}.png"},
                  {in("out/", HERO), in("out/", WALK), in("out/", TURNED), in("out/", BOTH)}},
        SliceCase{"texturepacker_array_names_keep_their_endings",
                  "texturepacker_array.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "a/{name}"},
                  {in("a/", HERO), in("a/", WALK), in("a/", TURNED), in("a/", BOTH)}},

        SliceCase{"stored_pixels_only_with_keep_trim",
                  "texturepacker_hash.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "{name}.png", "--keep-trim"},
                  {HERO, {"walk/0.png", {"ABC", "DEF", "GHI"}}, TURNED, {"both.png", {"QS", "PR"}}}},
        SliceCase{"trimmed_space_is_the_transparent_index",
                  "texturepacker_hash.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "{name}.png", "--transparent", "9"},
                  {HERO, {"walk/0.png", {"99999", "9ABC9", "9DEF9", "9GHI9"}}, TURNED, {"both.png", {"999", "QS9", "PR9"}}},
                  9},
        SliceCase{"aseprite_hash_with_slices",
                  "aseprite_hash.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "f/{i}_{name}.png"},
                  {{"f/0_sheet 0.png", HERO.rows},
                   {"f/1_sheet 1.png", WALK.rows},
                   {"f/2_sheet 2.png", TURNED.rows},
                   {"f/3_hitbox.png", {"AB", "DE"}},
                   // a slice with two keys: one cut at each
                   {"f/4_spark_0.png", {"1"}},
                   {"f/5_spark_2.png", {"N"}}}},
        SliceCase{"aseprite_array_with_a_slice",
                  "aseprite_array.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "{name}.png"},
                  {{"sheet 0.png", HERO.rows},
                   {"sheet 1.png", WALK.rows},
                   {"sheet 2.png", TURNED.rows},
                   {"hitbox.png", {"AB", "DE"}}}},
        SliceCase{"fields_of_the_pattern",
                  "texturepacker_hash.json",
                  {"slice", "{sheet}", "--data", "{data}", "-o", "{i}_{x}_{y}_{w}x{h}.png", "--keep-trim"},
                  {{"0_0_0_3x2.png", HERO.rows},
                   {"1_4_0_3x3.png", {"ABC", "DEF", "GHI"}},
                   {"2_8_1_3x2.png", TURNED.rows},
                   {"3_2_4_2x2.png", {"QS", "PR"}}}},
        SliceCase{"the_cutters_own_list_as_a_cut_list",
                  "kelmosa_list.json",
                  {"run", "{data}", "-o", "own/{name}.png"},
                  {{"own/hero.png", HERO.rows}, {"own/letters.png", {"ABC", "DEF", "GHI"}}}},
        SliceCase{"run_takes_the_data_as_a_cut_list",
                  "texturepacker_hash.json",
                  {"run", "{data}"},
                  {HERO, WALK, TURNED, BOTH}},
        SliceCase{"run_names_them_by_its_pattern",
                  "aseprite_hash.json",
                  {"run", "{data}", "-o", "cut/{name}.png", "--transparent", "0"},
                  {{"cut/sheet 0.png", HERO.rows},
                   {"cut/sheet 1.png", WALK.rows},
                   {"cut/sheet 2.png", TURNED.rows},
                   {"cut/hitbox.png", {"AB", "DE"}},
                   {"cut/spark_0.png", {"1"}},
                   {"cut/spark_2.png", {"N"}}},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a file that is wrong anywhere writes nothing, and one line says where ----

struct BadCase {
    // Part of the test's name, under the same rules as in SliceCase.
    const char* name;
    // Written to d.json whatever it holds. One case puts a plain cut list there, which the cutter
    // tells from atlas data by its content.
    std::string data;  // the data file's text
    std::vector<std::string> args;
    // Compared in full, with the program's prefix and the closing newline, so any second line or
    // changed word fails the case.
    std::string error;  // the whole of standard error
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class SliceRefuses : public ::testing::TestWithParam<BadCase> {};

// Most cases put two good frames before the bad one. A cutter that wrote each frame as it read it
// would leave o/a.png and o/b.png behind, so the final look at the folder proves that everything
// is checked before anything is written.
TEST_P(SliceRefuses, WritesNothingAndSaysWhere) {
    const BadCase& c = GetParam();
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.write_text("d.json", c.data);
    const RunResult r = run_cutter(dir, c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, c.error);
    // Just the two inputs may be there. Standard output and error are left out by files_under.
    EXPECT_EQ(files_under(dir.path), (std::set<std::string>{"sheet.pcx", "d.json"}));
}

// Two good frames, then `third`.
std::string frames_then(const std::string& third, const std::string& meta = R"({"image": "sheet.pcx"})") {
    return R"({"frames": {
  "a.png": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}, "rotated": false, "trimmed": false},
  "b.png": {"frame": {"x": 4, "y": 0, "w": 3, "h": 3}, "rotated": false, "trimmed": false},
  )" + third + "},\n\"meta\": " + meta + "}\n";
}

// The pattern's ending takes the place of the frame name's own, so a.png becomes o/a.png. That is
// also why a.pcx and a.png collide under it in two_frames_one_output.
const std::vector<std::string> SLICE = {"slice", "sheet.pcx", "--data", "d.json", "-o", "o/{name}.png"};

// The limits are passed by small, known amounts. The sheet is 12x6: a turned frame of w 3, h 5
// covers 5x3, and 8 + 5 = 13 is past 12. In the trim case 1 + 2 = 3 is past a sourceSize of 2. The
// slice at x 2, w 2 ends at 4 in a sprite 3 wide. Frame numbers start at 0, so three frames make
// key 3 the first that is too high.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliceRefuses,
    ::testing::Values(
        BadCase{"half_valid_frame", frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2.5, "h": 3}})"), SLICE,
                "kelmosa-cut: d.json: frame \"c.png\": \"frame.w\" is not a whole number of pixels\n"},
        BadCase{"frame_without_its_box", frames_then(R"("c.png": {"rotated": true})"), SLICE,
                "kelmosa-cut: d.json: frame \"c.png\": has no \"frame\"\n"},
        BadCase{"frame_past_the_sheet", frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 3, "h": 5}, "rotated": true})"),
                SLICE, "kelmosa-cut: d.json: frame \"c.png\": its pixels, 5x3 at 8,1, reach past the sheet's 12x6\n"},
        BadCase{"trim_past_its_sprite",
                frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}, "trimmed": true,
                   "spriteSourceSize": {"x": 1, "y": 0, "w": 2, "h": 3}, "sourceSize": {"w": 2, "h": 3}})"),
                SLICE, "kelmosa-cut: d.json: frame \"c.png\": its trimmed pixels reach past its sourceSize\n"},
        BadCase{"small_file_claiming_a_huge_sprite",
                frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}, "trimmed": true,
                   "spriteSourceSize": {"x": 0, "y": 0, "w": 2, "h": 3}, "sourceSize": {"w": 30000, "h": 30000}})"),
                SLICE, "kelmosa-cut: d.json: frame \"c.png\": its sprite of 30000x30000 is past the 16384 pixels a side "
                       "the cutter takes\n"},
        BadCase{"name_climbing_out", frames_then(R"("../c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"), SLICE,
                "kelmosa-cut: d.json: frame \"../c.png\": its name is no file name inside the output's folder (an "
                "empty, \".\" or \"..\" part, or a control character)\n"},
        BadCase{"name_from_the_root", frames_then(R"("/tmp/c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"),
                {"slice", "sheet.pcx", "--data", "d.json", "-o", "{name}"},
                "kelmosa-cut: d.json: frame \"/tmp/c.png\": its name is no file name inside the output's folder (an "
                "empty, \".\" or \"..\" part, or a control character)\n"},
        BadCase{"name_with_a_control_character",
                frames_then(R"("c\u0007.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"), SLICE,
                "kelmosa-cut: d.json: frame \"c\\u0007.png\": its name is no file name inside the output's folder "
                "(an empty, \".\" or \"..\" part, or a control character)\n"},
        BadCase{"frame_named_like_the_sheet",
                frames_then(R"("sheet.pcx": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"),
                {"slice", "sheet.pcx", "--data", "d.json", "-o", "./{name}"},
                "kelmosa-cut: d.json: frame \"sheet.pcx\": its output ./sheet.pcx is the sheet it is cut by\n"},
        BadCase{"name_without_an_ending", frames_then(R"("c": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"),
                {"slice", "sheet.pcx", "--data", "d.json", "-o", "{name}"},
                "kelmosa-cut: d.json: frame \"c\": its name has no ending; give the pattern an output's, as .png\n"},
        BadCase{"name_ending_in_no_output", frames_then(R"("c.aseprite": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"),
                {"slice", "sheet.pcx", "--data", "d.json", "-o", "{name}"},
                "kelmosa-cut: d.json: frame \"c.aseprite\": its name ends in .aseprite, which is no kind of output; "
                "give the pattern an output's ending, as .png\n"},
        BadCase{"two_frames_one_output",
                frames_then(R"("a.pcx": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"), SLICE,
                "kelmosa-cut: o/a.png: two outputs would have this name (also \"o/a.png\")\n"},
        BadCase{"trailing_comma", frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3},},)"), SLICE,
                "kelmosa-cut: d.json: line 4, column 55: not JSON: expected a key in double quotes\n"},
        BadCase{"a_key_twice", frames_then(R"("a.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})"), SLICE,
                "kelmosa-cut: d.json: line 4, column 3: not JSON: the key \"a.png\" a second time in one object\n"},
        BadCase{"slice_on_a_frame_it_lacks",
                frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})",
                            R"({"slices": [{"name": "s", "keys": [{"frame": 3, "bounds": {"x": 0, "y": 0, "w": 1, "h": 1}}]}]})"),
                SLICE, "kelmosa-cut: d.json: slice \"s\": a key for frame 3, past the 3 frames\n"},
        BadCase{"slice_past_its_sprite",
                frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})",
                            R"({"slices": [{"name": "s", "keys": [{"frame": 0, "bounds": {"x": 2, "y": 0, "w": 2, "h": 1}}]}]})"),
                SLICE, "kelmosa-cut: d.json: slice \"s\": its bounds on frame 0 reach past the sprite's 3x2\n"},
        BadCase{"no_frames", R"({"meta": {"image": "sheet.pcx"}})", SLICE,
                "kelmosa-cut: d.json: has no \"frames\" (TexturePacker or Aseprite data) nor \"sprites\"\n"},
        BadCase{"run_pattern_for_a_list_of_lines", "cut sheet.pcx --rect 1x1+0+0 -o a.png\n",
                {"run", "d.json", "-o", "x/{name}.png"},
                "kelmosa-cut: -o: is for atlas data; a cut list's lines name their outputs\n"},
        BadCase{"run_without_a_sheet", frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})", "{}"),
                {"run", "d.json"},
                "kelmosa-cut: d.json: names no sheet in meta.image; cut it with slice SHEET --data d.json -o PATTERN\n"},
        BadCase{"sheet_of_another_size_with_strict",
                frames_then(R"("c.png": {"frame": {"x": 8, "y": 1, "w": 2, "h": 3}})", R"({"size": {"w": 64, "h": 32}})"),
                {"--strict", "slice", "sheet.pcx", "--data", "d.json", "-o", "{name}"},
                "kelmosa-cut: d.json: its meta.size is 64x32, the sheet sheet.pcx is 12x6 (an error with --strict)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what free-tex-packer writes (tests/fixtures/slice/make_free_tex_packer.sh) ----

// Its sheets are RGBA: the palette maps their colours back to the indices; every
// sprite, rotated or trimmed as the packer chose, comes back as it was drawn.
class FreeTexPacker : public ::testing::TestWithParam<std::string> {};

// The sprites' own PNGs are the reference, so a wrong turn or trim offset shows up as a different
// picture. The data and the sheet share the name in the parameter, hash or array.
TEST_P(FreeTexPacker, FramesComeBackAsTheSpritesWere) {
    ScratchDir dir;
    const std::string kind = GetParam();
    dir.copy_fixture("slice/free-tex-packer/" + kind + ".json", kind + ".json");
    dir.copy_fixture("slice/free-tex-packer/" + kind + ".png", kind + ".png");
    dir.copy_fixture("slice/free-tex-packer/palette.png", "palette.png");
    // The palette is given on the command line because an RGBA sheet has no indices of its own.
    const RunResult r = run_cutter(dir, {"slice", kind + ".png", "--palette", "palette.png", "--data", kind + ".json",
                                         "-o", "out/{name}.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> names = files_under(dir.file("out"));
    // The loop below goes over the files that were written, so a missing sprite would go unnoticed
    // without this count.
    EXPECT_EQ(names.size(), 5u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // want.png is replaced on each pass. It lies outside out, and names was filled before, so
        // it is never taken for an output.
        dir.copy_fixture("slice/free-tex-packer/sprites/" + name, "want.png");
        // Compared as pictures, not bytes: the reference file need not be encoded the way the
        // cutter encodes.
        EXPECT_TRUE(same_png_picture(dir.file("out/" + name), dir.file("want.png")));
    }
}

// Each value is both the stem of the fixture files and the test's name, so it must suit both uses.
INSTANTIATE_TEST_SUITE_P(Cases, FreeTexPacker, ::testing::Values("hash", "array"),
                         [](const auto& info) { return info.param; });
}  // namespace

namespace {
// ---- what pack writes comes back out whole ----

TEST(SliceOfAPackedAtlas, GivesBackEverySpriteByteForByte) {
    ScratchDir dir;
    // Seven separate shapes: bars of 1x8, 1x5 and 1x2 standing, 7x1 and 5x1 lying, a 2x2 block and
    // a single pixel. Long pieces in both directions give the packer a reason to turn some.
    write_sheet(dir, "s.pcx", {"1.2222222.3.", "1.........3.", "1.44......3.", "1.44......3.", "1.........3.",
                               "1..55555....", "1.........6.", "1.7.......6."});
    // A setup step: the sprites cut here are both the input of pack and the reference at the end.
    ASSERT_EQ(run_cutter(dir, {"detect", "s.pcx", "--connect", "4", "-o", "s/{i}.png"}).status, 0);
    const std::set<std::string> sprites = files_under(dir.file("s"));
    std::vector<std::string> pack = {"pack"};
    // The s/ in front stays in the names that pack writes to its data, which is why the sprites
    // come back under back/s.
    for (const std::string& s : sprites) pack.push_back("s/" + s);
    pack.insert(pack.end(), {"--allow-rotation", "--max-size", "9x16", "-o", "atlas.png", "--data", "atlas.json"});
    const RunResult packed = run_cutter(dir, pack);
    ASSERT_EQ(packed.status, 0) << packed.err;
    const Bytes data = dir.read("atlas.json");
    // Without a turned frame the test would pass and prove nothing about turning back. It fails
    // here if a change in the packing leaves all sprites upright. The search is for the exact
    // text, space included.
    ASSERT_NE(std::string(data.begin(), data.end()).find("\"rotated\": true"), std::string::npos) << "none was turned";
    const RunResult r = run_cutter(dir, {"slice", "atlas.png", "--data", "atlas.json", "-o", "back/{name}"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_under(dir.file("back/s")), sprites);
    // Stricter than the pixel checks above: size, palette and encoding must all match what detect
    // wrote.
    for (const std::string& s : sprites) EXPECT_TRUE(bytes_match(dir.read("back/s/" + s), dir.read("s/" + s))) << s;
}
}  // namespace

namespace {
TEST(SliceCheck, CountsTheFilesAndWritesNothing) {
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.copy_fixture("slice/aseprite_hash.json", "d.json");
    // The data is copied under another name, which does no harm because the sheet is looked up by
    // the name inside it.
    const RunResult r = run_cutter(dir, {"run", "d.json", "--check", "-o", "c/{name}.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Six is three frames, one hitbox, and two cuts for the slice with two keys, as in the
    // aseprite_hash case above.
    EXPECT_EQ(r.out, "d.json: atlas data checked, 6 files to write\n");
    // The pattern names a folder c, so a file written in spite of --check would be listed here as
    // c/ and its name.
    EXPECT_EQ(files_under(dir.path), (std::set<std::string>{"sheet.pcx", "d.json"}));
}
}  // namespace

namespace {
// The data's own name is any name: as a cut list it is read by its content, and its
// frames are written in its folder.
TEST(SliceRefusesToWriteOverTheData, OfARun) {
    ScratchDir dir;
    // The data lies in a subfolder so that its path as given, sub/atlas.raw, differs from the
    // output's name, atlas.raw. Comparing the two as plain text would miss that they are one file.
    fs::create_directory(dir.file("sub"));
    write_sheet(dir, "sub/sheet.pcx", SLICE_SHEET);
    const std::string data = R"({"frames": {"atlas.raw": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}}}, "meta": {"image": "sheet.pcx"}})";
    dir.write_text("sub/atlas.raw", data);
    const RunResult r = run_cutter(dir, {"run", "sub/atlas.raw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelmosa-cut: sub/atlas.raw: frame \"atlas.raw\": its output atlas.raw is the data it is cut by\n");
    // The message alone does not prove it: the data must also still hold its first text, byte for
    // byte.
    const Bytes kept = dir.read("sub/atlas.raw");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), data);
}
}  // namespace

namespace {
// Every kind of picture the cutter writes, by the pattern's ending or the name's own.
TEST(SliceKinds, FollowThePatternOrTheName) {
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.write_text("d.json", R"({"frames": {"a.bmp": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}},
                                             "b.pcx": {"frame": {"x": 4, "y": 0, "w": 3, "h": 3}}}})");
    // The first element spells out its type and the second, in bare braces, takes it over. With
    // neither spelled out the list would have no type to loop over. The .gif pattern overrides the
    // names' endings, while own/{name} leaves a.bmp and b.pcx to choose their kinds.
    for (const auto& [pattern, outputs] :
         {std::pair<std::string, std::vector<std::string>>{"g/{name}.gif", {"g/a.gif", "g/b.gif"}},
          {"own/{name}", {"own/a.bmp", "own/b.pcx"}}}) {
        const RunResult r = run_cutter(dir, {"slice", "sheet.pcx", "--data", "d.json", "-o", pattern});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& out : outputs) {
            const Bytes b = dir.read(out);
            // At most three bytes, and fewer if the file is shorter, so that a stub fails the
            // comparison instead of being read past its end.
            const std::string head(b.begin(), b.begin() + std::min<std::size_t>(b.size(), 3));
            const std::string ending = out.substr(out.size() - 4);
            // The kind is told by the first bytes of the file: GIF for a GIF, BM for a BMP, and
            // the single byte 0A for a PCX. Each head is cut to the length of its mark before
            // comparing.
            EXPECT_EQ(head.substr(0, ending == ".pcx" ? 1 : ending == ".bmp" ? 2 : 3),
                      ending == ".gif" ? "GIF" : ending == ".bmp" ? "BM" : "\x0A")
                << out;
        }
    }
}
}  // namespace

namespace {
// Another tool's atlas as pack's cut list: its frames packed again under their own
// names, and cut back out of the new atlas as they were cut out of the old.
TEST(SliceOfARepackedAtlas, GivesTheSameSprites) {
    ScratchDir dir;
    write_sheet(dir, "sheet.pcx", SLICE_SHEET);
    dir.copy_fixture("slice/texturepacker_hash.json", "old.json");
    // Here --trim takes blank borders off again, so new.json has to carry the offsets and whole
    // sizes that slice needs to restore them.
    const RunResult packed = run_cutter(dir, {"pack", "--list", "old.json", "--trim", "-o", "new.png", "--data", "new.json"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    // The same data given to run would write hero.png, so this shows that pack uses the list only
    // as its input.
    EXPECT_FALSE(dir.exists("hero.png")) << "pack writes its atlas alone";
    ASSERT_EQ(run_cutter(dir, {"slice", "sheet.pcx", "--data", "old.json", "-o", "old/{name}.png"}).status, 0);
    // No .png in this pattern: the names in new.json must already end in it, or the two sets of
    // files below would differ.
    ASSERT_EQ(run_cutter(dir, {"slice", "new.png", "--data", "new.json", "-o", "new/{name}"}).status, 0);
    const std::set<std::string> names = files_under(dir.file("old"));
    EXPECT_EQ(files_under(dir.file("new")), names);
    for (const std::string& name : names) {
        // The old atlas gives the reference. Pictures are compared, since the two files were cut
        // from different sheets and need only look alike.
        EXPECT_TRUE(same_png_picture(dir.file("new/" + name), dir.file("old/" + name))) << name;
    }
}
}  // namespace
