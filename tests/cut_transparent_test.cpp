// --transparent N on every command that writes a PNG: the file marks index N, and
// only it, transparent in its tRNS chunk; a cut list's run gives it to every line
// that gives none of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/sheet_rows.h"

namespace {
// A case is one cutter command line and the PNG it should leave. The args run in a fresh scratch
// folder that holds s.pcx, line.txt, own.txt and d.json, so a case may name those four and nothing
// else.
struct TransparentCase {
    const char* name;
    std::vector<std::string> args;
    std::string output;
    int index;  // the one index the output marks transparent
};

// gtest finds this by the parameter's type; without it a failure would print the case as raw
// bytes.
void PrintTo(const TransparentCase& c, std::ostream* out) { *out << c.name; }

class Transparent : public ::testing::TestWithParam<TransparentCase> {};

TEST_P(Transparent, MarksTheOneIndex) {
    const TransparentCase& c = GetParam();
    ScratchDir dir;
    // No two of the four marks touch, even diagonally, so detect has several sprites to number and
    // 2.png can exist.
    write_sheet(dir, "s.pcx", {"1.2.", "....", "3..4"});
    dir.write_text("line.txt", "cut s.pcx --rect 2x2+0+0 -o line.png\n");
    dir.write_text("own.txt", "cut s.pcx --rect 2x2+0+0 --transparent 2 -o own.png\n");
    // The run case names only d.json: meta.image leads it to the sheet and the frame's key names
    // the output.
    dir.write_text("d.json", R"({"frames": {"f.png": {"frame": {"x": 0, "y": 0, "w": 3, "h": 3}}}, "meta": {"image": "s.pcx"}})");
    const RunResult r = run_cutter(dir, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto png = read_indexed_png(dir.file(c.output));
    ASSERT_TRUE(png);
    // The whole chunk is compared, its length included: index 5 wants five 255s and then a 0. PNG
    // takes entries past the end of tRNS as opaque, so the chunk may stop at the marked index.
    std::vector<std::uint8_t> alpha(std::size_t(c.index) + 1, 255);
    alpha.back() = 0;
    EXPECT_EQ(png->alpha, alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Transparent,
    ::testing::Values(
        TransparentCase{"cut", {"cut", "s.pcx", "--rect", "2x2+0+0", "--transparent", "5", "-o", "o.png"}, "o.png", 5},
        TransparentCase{"grid", {"grid", "s.pcx", "--cell", "2x2", "--transparent", "1", "-o", "{i}.png"}, "1.png", 1},
        TransparentCase{"detect", {"detect", "s.pcx", "--transparent", "3", "-o", "{i}.png"}, "2.png", 3},
        TransparentCase{"trim", {"trim", "s.pcx", "--transparent", "0", "-o", "o.png"}, "o.png", 0},
        TransparentCase{"convert", {"convert", "s.pcx", "--transparent", "255", "-o", "o.png"}, "o.png", 255},
        TransparentCase{"palette_swatch", {"palette", "s.pcx", "--transparent", "4", "-o", "p.png"}, "p.png", 4},
        TransparentCase{"slice", {"slice", "s.pcx", "--data", "d.json", "--transparent", "6", "-o", "{name}.png"},
                        "f.png", 6},
        TransparentCase{"run_of_atlas_data", {"run", "d.json", "--transparent", "7"}, "f.png", 7},
        TransparentCase{"run_gives_it_to_a_line", {"run", "line.txt", "--transparent", "8"}, "line.png", 8},
        TransparentCase{"a_line_keeps_its_own", {"run", "own.txt", "--transparent", "8"}, "own.png", 2}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
