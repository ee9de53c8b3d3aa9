// kelmosa-cut on small inputs that ask for far more than a real sheet needs: each
// run is held to a memory and a time bound, and must end with one clear line and
// nothing written, or, where the work is bounded, do it within them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "support/png_stream.h"
#include "support/run_binary.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

Bytes blank_png(int w, int h) {
    return streamed_png({w, h, 1, -1, 0, [](int, Bytes&) {}});
}

// Colour 1 on 0, alternating by pixel: by its sides every pixel is a piece of its
// own; by its corners the whole is one.
Bytes checkerboard_png(int side) {
    return streamed_png({side, side, 1, -1, 0, [](int y, Bytes& row) {
                             for (std::uint8_t& b : row) b = y % 2 == 0 ? 0x55 : 0xAA;
                         }});
}

// One pixel of colour 1 every fourth column of every fourth row.
Bytes dots_png(int per_side) {
    const int side = per_side * 4;
    return streamed_png({side, side, 1, -1, 0, [](int y, Bytes& row) {
                             if (y % 4 != 0) return;
                             for (std::uint8_t& b : row) b = 0x88;
                         }});
}

// A 2x2 PCX whose header claims 16384x16384 pixels.
Bytes pcx_claiming_16384() {
    const Bytes pixels = {1, 2, 3, 4}, rgb(768, 7);
    Bytes pcx = art::pcx_file(2, 2, pixels.data(), rgb.data());
    pcx[8] = pcx[10] = 0xFF, pcx[9] = pcx[11] = 0x3F;  // Xmax, Ymax 16383
    pcx[66] = 0x00, pcx[67] = 0x40;                    // BytesPerLine 16384
    return pcx;
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (name != ".stdout" && name != ".stderr") names.insert(name);
    }
    return names;
}

struct Bomb {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    std::vector<std::string> args;
    int status;
    std::string out;      // the whole of standard output
    std::string message;  // the whole of standard error
    std::uint64_t memory;
    std::vector<std::string> written = {};  // what a bounded run writes
    // The case is the bound itself: a picture that fits a real machine's memory but
    // not the bound. The sanitizers run without a bound (they reserve terabytes of
    // address space), where such a picture is simply read; and their operator new
    // reports running out and aborts rather than throwing, so the one line cannot be
    // had there. Every other case holds under them too, bounded in time.
    bool only_under_the_memory_bound = false;
};

void PrintTo(const Bomb& c, std::ostream* out) { *out << c.name; }

class Bombs : public ::testing::TestWithParam<Bomb> {};

TEST_P(Bombs, EndWithinTheirBoundsWithOneLineAndNothingWritten) {
    const Bomb& c = GetParam();
    if (SANITIZED && c.only_under_the_memory_bound) GTEST_SKIP() << "no memory bound under the sanitizers";
    ScratchDir dir;
    c.make(dir);
    const std::set<std::string> before = names_in(dir.path);
    // the sanitizers reserve terabytes of address space: there only time is bounded
    const RunResult run = run_cutter(dir, c.args, {SANITIZED ? 0 : c.memory, 60});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.message.empty() ? "" : c.message + "\n");
    std::set<std::string> after = names_in(dir.path);
    for (const std::string& name : c.written) EXPECT_EQ(after.erase(name), 1u) << name << " is missing";
    EXPECT_EQ(after, before);
}

std::string list_of(const std::string& line, int times) {
    std::string text;
    for (int k = 0; k < times; ++k) {
        std::string l = line;
        for (std::size_t at = l.find('#'); at != std::string::npos; at = l.find('#')) l.replace(at, 1, std::to_string(k));
        text += l + "\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bombs,
    ::testing::Values(
        Bomb{"grid_of_16_million_cells", [](const ScratchDir& d) { d.write("g.png", blank_png(4096, 4096)); },
             {"grid", "g.png", "--cell", "1x1", "-o", "o/{i}.spr"}, 1, "",
             "kelmosa-cut: grid: would plan more than 100000 outputs; --max-outputs raises the limit", 512 * MiB},
        Bomb{"detect_of_a_checkerboard_by_its_sides",
             [](const ScratchDir& d) { d.write("c.png", checkerboard_png(16384)); },
             {"detect", "c.png", "--connect", "4", "-o", "o/{i}.spr"}, 1, "",
             "kelmosa-cut: detect: finds more than 1000000 pieces on the picture (ten for each output "
             "--max-outputs allows)",
             1024 * MiB},
        Bomb{"detect_of_a_checkerboard_by_its_corners",
             [](const ScratchDir& d) {
                 d.write("c.png", checkerboard_png(16384));
                 d.write_text("l.txt", "detect c.png -o o/{i}.raw\n");
             },
             {"run", "l.txt", "--check"}, 0, "l.txt: 1 commands checked, 1 files to write\n", "", 1536 * MiB},
        Bomb{"merge_of_400000_dots", [](const ScratchDir& d) { d.write("d.png", dots_png(633)); },
             {"detect", "d.png", "--merge", "1", "-o", "o/{i}.spr"}, 1, "",
             "kelmosa-cut: detect: would plan more than 100000 outputs; --max-outputs raises the limit", 512 * MiB},
        Bomb{"merge_of_400000_dots_into_one", [](const ScratchDir& d) { d.write("d.png", dots_png(633)); },
             {"detect", "d.png", "--merge", "4", "--json", "-", "-o", "o/{i}.spr"}, 0,
             "{\n  \"source\": \"d.png\",\n  \"sprites\": [\n    {\"name\": \"o/0.spr\", \"x\": 0, \"y\": 0, "
             "\"w\": 2529, \"h\": 2529, \"row\": 0, \"col\": 0}\n  ]\n}\n",
             "", 512 * MiB, {"o", "o/0.spr"}},
        Bomb{"eight_lines_of_the_largest_box",
             [](const ScratchDir& d) {
                 d.write("s.png", blank_png(1, 1));
                 d.write_text("l.txt", list_of("cut s.png --rect 32767x32767+0+0 -o #.spr", 8));
             },
             {"run", "l.txt", "--check"}, 1, "",
             "kelmosa-cut: l.txt:2: cut: would plan more than 1 GiB of outputs; --max-bytes raises the limit",
             1536 * MiB},
        Bomb{"list_line_naming_a_50_MB_path",
             [](const ScratchDir& d) {
                 std::string path;
                 for (int k = 0; k < 25'000'000; ++k) path += "d/";
                 d.write("s.png", blank_png(1, 1));
                 d.write_text("l.txt", "cut s.png --rect 1x1+0+0 -o a.spr\ncut s.png --rect 1x1+0+0 -o " + path + "x.spr\n");
             },
             {"run", "l.txt", "--check"}, 1, "",
             "kelmosa-cut: l.txt:2: a word of 50000005 bytes, more than the 131072 a command line takes", 512 * MiB},
        Bomb{"ten_pictures_of_16384_a_side",
             [](const ScratchDir& d) {
                 const Bytes png = blank_png(16384, 16384);
                 for (int k = 0; k < 10; ++k) d.write("p" + std::to_string(k) + ".png", png);
                 d.write_text("l.txt", list_of("cut p#.png --rect 4x4+0+0 -o #.spr", 10));
             },
             {"run", "l.txt"}, 0, "", "", 1536 * MiB,
             {"0.spr", "1.spr", "2.spr", "3.spr", "4.spr", "5.spr", "6.spr", "7.spr", "8.spr", "9.spr"}},
        Bomb{"png_that_claims_more_than_it_holds",
             [](const ScratchDir& d) { d.write("b.png", streamed_png({16384, 16384, 8, 4, 0, [](int, Bytes&) {}})); },
             {"convert", "b.png", "-o", "b.spr"}, 1, "",
             "kelmosa-cut: b.png: its header claims 16384x16384 pixels, more than its 923 bytes can hold", 256 * MiB},
        Bomb{"pcx_that_claims_more_than_it_holds", [](const ScratchDir& d) { d.write("b.pcx", pcx_claiming_16384()); },
             {"convert", "b.pcx", "-o", "b.spr"}, 1, "",
             "kelmosa-cut: b.pcx: its header claims 16384x16384 pixels, more than its 901 bytes can hold", 256 * MiB},
        Bomb{"png_whose_data_ends_early",
             [](const ScratchDir& d) {
                 d.write("e.png", streamed_png({16384, 16384, 8, 64, 300000, [](int, Bytes&) {}}));
             },
             {"convert", "e.png", "-o", "e.spr"}, 1, "", "kelmosa-cut: e.png: not a readable PNG: Not enough image data",
             256 * MiB},
        Bomb{"picture_larger_than_the_memory_allowed",
             [](const ScratchDir& d) { d.write("z.png", blank_png(16384, 16384)); },
             {"convert", "z.png", "-o", "z.spr"}, 1, "", "kelmosa-cut: z.png: not enough memory to read it",
             256 * MiB, {}, true}),
    [](const ::testing::TestParamInfo<Bomb>& info) { return info.param.name; });
}  // namespace
