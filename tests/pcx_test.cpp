// The PCX reader: pictures built here with the art's encoder, pictures written by
// real encoders, the palette, and files that are not what they claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "app/pcx_loader.h"
#include "formats/pcx.h"
#include "gfx/frame.h"
#include "platform/machine.h"
#include "support/bytes_match.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Scan lines encoded one by one, or as one stream so that runs cross their ends.
Bytes encode(const std::vector<Bytes>& lines, bool runs_cross_lines = false) {
    Bytes out;
    if (runs_cross_lines) {
        Bytes stream;
        for (const Bytes& line : lines) stream.insert(stream.end(), line.begin(), line.end());
        art::encode_pcx_bytes(out, stream.data(), stream.size());
    } else {
        for (const Bytes& line : lines) art::encode_pcx_bytes(out, line.data(), line.size());
    }
    return out;
}

Bytes palette_bytes() {
    Bytes p(768);
    for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return p;
}

struct Header {
    int xmax;
    int ymax;
    int bytes_per_line;
    int xmin = 0;
    int ymin = 0;
};

// Header, data, the palette marker and the palette, as an encoder writes them.
Bytes pcx_file(const Header& h, const Bytes& data, bool with_palette = true) {
    const Bytes p = palette_bytes();
    Bytes file = art::pcx_header(h.xmax, h.ymax, h.bytes_per_line, p.data(), h.xmin, h.ymin);
    file.insert(file.end(), data.begin(), data.end());
    if (with_palette) {
        file.push_back(0x0C);
        file.insert(file.end(), p.begin(), p.end());
    }
    return file;
}

// Runs of 1 to 5 pixels whose colours reach past C0h.
std::uint8_t pattern(int x, int y) { return static_cast<std::uint8_t>((x / (1 + y % 5)) * 37 + y * 11); }

std::vector<Bytes> pattern_lines(int width, int height, int pad = 0, std::uint8_t pad_value = 0x5A) {
    std::vector<Bytes> lines;
    for (int y = 0; y < height; ++y) {
        Bytes line;
        for (int x = 0; x < width; ++x) line.push_back(pattern(x, y));
        line.insert(line.end(), static_cast<std::size_t>(pad), pad_value);
        lines.push_back(line);
    }
    return lines;
}

Bytes blank_frame() { return Bytes(FRAME_BYTES, 0); }

// The first `width` bytes of each line as the frame's rows, cut to the frame.
Bytes frame_of(const std::vector<Bytes>& lines, int width) {
    Bytes frame = blank_frame();
    const int shown = std::min(width, FRAME_WIDTH);
    for (int y = 0; y < std::min<int>(static_cast<int>(lines.size()), FRAME_HEIGHT); ++y) {
        std::copy_n(lines[y].begin(), shown, frame.begin() + y * FRAME_WIDTH);
    }
    return frame;
}

void fill(Bytes& frame, int x, int y, int count, std::uint8_t colour) {
    std::fill_n(frame.begin() + y * FRAME_WIDTH + x, count, colour);
}

::testing::AssertionResult frame_matches(const std::uint8_t* got, const Bytes& want) {
    return bytes_match({got, FRAME_BYTES}, want, FRAME_WIDTH);
}

// A frame with guard bytes behind it and garbage in it, so that a missing clear or a
// store past the last byte shows.
struct GuardedFrame {
    static constexpr int GUARD = 256;
    Bytes bytes = Bytes(FRAME_BYTES + GUARD, 0xEE);
    std::uint8_t* frame() { return bytes.data(); }
    bool guard_intact() const {
        return std::all_of(bytes.begin() + FRAME_BYTES, bytes.end(), [](std::uint8_t b) { return b == 0xEE; });
    }
};

struct PcxCase {
    std::string name;
    Bytes file;
    Bytes expected;
};

void PrintTo(const PcxCase& c, std::ostream* out) { *out << c.name; }

std::vector<PcxCase> pcx_cases() {
    std::vector<PcxCase> cases;

    {
        const auto lines = pattern_lines(320, 200);
        cases.push_back({"EvenWidthFillsTheFrame", pcx_file({319, 199, 320}, encode(lines)), frame_of(lines, 320)});
    }
    {
        const auto lines = pattern_lines(200, 100);
        cases.push_back({"SmallerPictureLeavesTheRestZero", pcx_file({199, 99, 200}, encode(lines)),
                         frame_of(lines, 200)});
    }
    {
        const auto lines = pattern_lines(50, 10);
        cases.push_back({"XminAndYminAreIgnored", pcx_file({49, 9, 50, 7, 3}, encode(lines)), frame_of(lines, 50)});
    }
    {
        const auto lines = pattern_lines(33, 20, 1);
        cases.push_back({"OddWidthSkipsThePadByte", pcx_file({32, 19, 34}, encode(lines)), frame_of(lines, 33)});
    }
    {
        // Runs cross from each scan line's skipped part into the next, and the data
        // spans many refills of the reader's buffer.
        auto lines = pattern_lines(1000, 200);
        for (int y = 0; y + 1 < 200; ++y) {
            const auto colour = static_cast<std::uint8_t>(y + 9);
            std::fill_n(lines[y].end() - 5, 5, colour);
            std::fill_n(lines[y + 1].begin(), 5, colour);
        }
        cases.push_back({"WiderThanTheFrameIsCutAt320", pcx_file({999, 199, 1000}, encode(lines, true)),
                         frame_of(lines, 320)});
    }
    {
        const auto lines = pattern_lines(64, 250);
        cases.push_back({"TallerThanTheFrameStopsAtRow199", pcx_file({63, 249, 64}, encode(lines)),
                         frame_of(lines, 64)});
    }
    {
        // A truncated file: no palette, and the data stops halfway through row 10.
        auto lines = pattern_lines(320, 11);
        Bytes data = encode({lines.begin(), lines.begin() + 10});
        const Bytes half(lines[10].begin(), lines[10].begin() + 160);
        art::encode_pcx_bytes(data, half.data(), half.size());
        lines[10].assign(half.begin(), half.end());
        lines[10].resize(320, 0xFF);
        lines.resize(200, Bytes(320, 0xFF));
        cases.push_back({"DataEndingEarlyFillsWithColour255", pcx_file({319, 199, 320}, data, false),
                         frame_of(lines, 320)});
    }
    {
        // Under the column rule each row past the data is one run of 63, stored whole.
        Bytes data;
        for (int i = 1; i <= 10; ++i) data.push_back(static_cast<std::uint8_t>(i));
        Bytes want = blank_frame();
        for (int i = 0; i < 10; ++i) want[i] = static_cast<std::uint8_t>(i + 1);
        for (int y = 1; y <= 4; ++y) fill(want, 0, y, 63, 0xFF);
        cases.push_back({"DataEndingEarlyUnderTheColumnRuleGivesRunsOf63", pcx_file({9, 4, 0}, data, false), want});
    }
    {
        // The last 10 pixels of each row and the first 10 of the next are one run.
        std::vector<Bytes> lines = pattern_lines(320, 200);
        for (int y = 0; y < 200; ++y) {
            const auto colour = static_cast<std::uint8_t>(y * 3 + 1);
            std::fill_n(lines[y].begin() + 310, 10, colour);
            if (y + 1 < 200) std::fill_n(lines[y + 1].begin(), 10, colour);
        }
        cases.push_back({"RunCrossingAScanLineGoesOnInTheNextRow", pcx_file({319, 199, 320}, encode(lines, true)),
                         frame_of(lines, 320)});
    }
    {
        // The pad byte matches the next row's first pixels, so runs begin in the pad.
        std::vector<Bytes> lines = pattern_lines(33, 20, 1);
        for (int y = 0; y + 1 < 20; ++y) {
            const auto colour = static_cast<std::uint8_t>(200 + y);
            lines[y][33] = colour;
            std::fill_n(lines[y + 1].begin(), 4, colour);
        }
        cases.push_back({"RunFromThePadByteGoesOnInTheNextRow", pcx_file({32, 19, 34}, encode(lines, true)),
                         frame_of(lines, 33)});
    }
    {
        // One run of 44 covers eleven scan lines of 4 bytes.
        std::vector<Bytes> lines = pattern_lines(4, 20);
        for (int y = 2; y <= 12; ++y) lines[y].assign(4, 7);
        cases.push_back({"RunLongerThanAScanLineFillsSeveralRows", pcx_file({3, 19, 4}, encode(lines, true)),
                         frame_of(lines, 4)});
    }
    {
        std::vector<Bytes> lines(4);
        for (int i = 0; i < 256; ++i) lines[i / 64].push_back(static_cast<std::uint8_t>(255 - i));
        cases.push_back({"LiteralsOfC0hAndAboveAsRunsOf1", pcx_file({63, 3, 64}, encode(lines)), frame_of(lines, 64)});
    }
    {
        const Bytes data = {0x01, 0xC0, 0x99, 0x02, 0xC0, 0xC5, 0xC2, 0x03};
        Bytes want = blank_frame();
        want[0] = 1;
        want[1] = 2;
        want[2] = want[3] = 3;
        cases.push_back({"RunOfCountZeroStoresNothing", pcx_file({3, 0, 4}, data), want});
    }
    {
        // Xmax of 8000h: the column limit is negative, so every item ends its row.
        const Bytes data = {0x05, 0xC3, 0x07, 0x09, 0xC2, 0xC8, 0x11};
        Bytes want = blank_frame();
        want[0] = 5;
        fill(want, 0, 1, 3, 7);
        want[2 * FRAME_WIDTH] = 9;
        fill(want, 0, 3, 2, 0xC8);
        cases.push_back({"XmaxWithTopBitSetEndsARowAfterEachItem", pcx_file({0x8000, 3, 320}, data), want});
    }
    {
        // Ymax of 8000h: the row limit is negative, so only the first item is decoded.
        const Bytes data = {0xCA, 0x04, 0x06, 0x06};
        Bytes want = blank_frame();
        fill(want, 0, 0, 10, 4);
        cases.push_back({"YmaxWithTopBitSetDecodesOneItem", pcx_file({319, 0x8000, 320}, data), want});
    }
    {
        // BytesPerLine of 0 with scan lines of 34 bytes, all single pixels: rows of 33
        // pixels, one byte further into the data on each row.
        std::vector<Bytes> lines(4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 33; ++x) lines[y].push_back(static_cast<std::uint8_t>((y * 40 + x) % 0xC0));
            lines[y].push_back(0x5A);
        }
        Bytes stream;
        for (const Bytes& line : lines) stream.insert(stream.end(), line.begin(), line.end());
        std::vector<Bytes> rows;
        for (int y = 0; y < 4; ++y) rows.emplace_back(stream.begin() + y * 33, stream.begin() + y * 33 + 33);
        cases.push_back({"BytesPerLineTooSmallKeepsTheColumnRuleSkew", pcx_file({32, 3, 0}, encode(lines)),
                         frame_of(rows, 33)});
    }
    {
        // Column rule: a run that begins before the column limit is stored whole past it.
        Bytes data;
        for (int i = 1; i <= 9; ++i) data.push_back(static_cast<std::uint8_t>(i));
        data.insert(data.end(), {0xD4, 0x30, 0xCA, 0x22});
        Bytes want = blank_frame();
        for (int i = 0; i < 9; ++i) want[i] = static_cast<std::uint8_t>(i + 1);
        fill(want, 9, 0, 20, 0x30);
        fill(want, 0, 1, 10, 0x22);
        cases.push_back({"ColumnRuleStoresARunWholePastTheColumnLimit", pcx_file({9, 1, 0}, data), want});
    }
    {
        // Column rule: each row ends with a run of 63 at column 315; on row 199 its pixels
        // past the frame's last byte are dropped.
        Bytes data;
        Bytes want = blank_frame();
        for (int y = 0; y < 200; ++y) {
            const auto a = static_cast<std::uint8_t>(y);
            const auto b = static_cast<std::uint8_t>(y + 1);
            for (int k = 0; k < 5; ++k) data.insert(data.end(), {0xFF, a});
            data.insert(data.end(), {0xFF, b});
            fill(want, 0, y, 315, a);
            fill(want, 315, y, 5, b);
        }
        cases.push_back({"ColumnRuleDropsPixelsPastTheLastByte", pcx_file({319, 199, 0}, data), want});
    }
    {
        // Nothing but a header of zeros: the column rule, with one run of 63 of colour 255.
        Bytes want = blank_frame();
        fill(want, 0, 0, 63, 0xFF);
        cases.push_back({"EmptyFile", {}, want});
    }
    return cases;
}

class PcxPictures : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxPictures, DecodeFromFileAndFromMemory) {
    const PcxCase& c = GetParam();
    TestHost host;
    ScratchDir dir;
    dir.write("picture.pcx", c.file);

    GuardedFrame from_file;
    load_pcx(dir.file("picture.pcx").c_str(), from_file.frame());
    EXPECT_TRUE(frame_matches(from_file.frame(), c.expected)) << "load_pcx";
    EXPECT_TRUE(from_file.guard_intact()) << "load_pcx stored past the frame";

    GuardedFrame from_memory;
    decode_pcx(c.file.data(), c.file.size(), from_memory.frame());
    EXPECT_TRUE(frame_matches(from_memory.frame(), c.expected)) << "decode_pcx";
    EXPECT_TRUE(from_memory.guard_intact()) << "decode_pcx stored past the frame";
}

INSTANTIATE_TEST_SUITE_P(Cases, PcxPictures, ::testing::ValuesIn(pcx_cases()),
                         [](const ::testing::TestParamInfo<PcxCase>& info) { return info.param.name; });

Bytes shifted_palette_of(const Bytes& file_palette) {
    Bytes p(768, 0);
    for (std::size_t i = 0; i < file_palette.size() && i < 768; ++i) p[i] = file_palette[i] >> 2;
    return p;
}

Bytes current_palette() { return Bytes(palette, palette + 768); }

TEST(PcxPalette, BytesAreShiftedToSixBitsAndLoadedOnce) {
    TestHost host;
    ScratchDir dir;
    Bytes file = pcx_file({0, 0, 1}, {0x01});
    for (int i = 0; i < 768; ++i) file[file.size() - 768 + i] = static_cast<std::uint8_t>(i);
    dir.write("p.pcx", file);
    GuardedFrame frame;
    load_pcx(dir.file("p.pcx").c_str(), frame.frame());

    for (int i = 0; i < 768; ++i) {
        const int b = i % 256;
        ASSERT_EQ(palette[i], b >> 2) << "file byte " << b;
    }
    EXPECT_EQ(palette[0], 0);
    EXPECT_EQ(palette[3], 0);
    EXPECT_EQ(palette[4], 1);
    EXPECT_EQ(palette[252], 63);
    EXPECT_EQ(palette[255], 63);
    EXPECT_EQ(events_starting(host.events, "palette").size(), 1u);
    EXPECT_TRUE(std::equal(palette, palette + 768, machine_dac()));
    EXPECT_TRUE(std::equal(pcx_header, pcx_header + 128, file.begin()));

    load_pcx(dir.file("p.pcx").c_str(), frame.frame());
    EXPECT_EQ(events_starting(host.events, "palette").size(), 2u);
}

TEST(PcxPalette, TruncatedFileTakesItsLast768Bytes) {
    TestHost host;
    ScratchDir dir;
    const Bytes file = pcx_file({319, 199, 320}, encode(pattern_lines(320, 20)), false);
    ASSERT_GT(file.size(), 900u);
    dir.write("t.pcx", file);
    GuardedFrame frame;
    load_pcx(dir.file("t.pcx").c_str(), frame.frame());
    EXPECT_EQ(current_palette(), shifted_palette_of(Bytes(file.end() - 768, file.end())));
}

// Shorter than a palette: the palette is the file's bytes from its start, the rest
// 0, and the header bytes the file lacks are 0.
TEST(PcxPalette, FileShorterThanAPaletteTakesItsBytesFromTheStart) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{50}, std::size_t{300}, std::size_t{767}}) {
        SCOPED_TRACE(size);
        TestHost host;
        ScratchDir dir;
        Bytes file(size);
        for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>(i * 13 + 5);
        if (size >= 12) std::fill_n(file.begin() + 8, 4, 0);  // Xmax = Ymax = 0: decoding stops at once
        dir.write("s.pcx", file);
        std::memset(palette, 0x2A, sizeof palette);
        std::memset(pcx_header, 0x2A, sizeof pcx_header);
        GuardedFrame frame;
        load_pcx(dir.file("s.pcx").c_str(), frame.frame());
        EXPECT_EQ(current_palette(), shifted_palette_of(file));
        Bytes header(128, 0);
        std::copy_n(file.begin(), std::min<std::size_t>(size, 128), header.begin());
        EXPECT_TRUE(std::equal(header.begin(), header.end(), pcx_header));
    }
}

TEST(PcxLoad, MissingFileChangesNothing) {
    TestHost host;
    ScratchDir dir;
    GuardedFrame frame;
    std::memset(frame.frame(), 0x33, FRAME_BYTES);
    std::memset(palette, 0x11, sizeof palette);
    std::memset(pcx_header, 0x22, sizeof pcx_header);
    const std::string name = dir.file("absent.pcx");
    load_pcx(name.c_str(), frame.frame());
    EXPECT_TRUE(std::all_of(frame.frame(), frame.frame() + FRAME_BYTES, [](std::uint8_t b) { return b == 0x33; }));
    EXPECT_TRUE(std::all_of(palette, palette + 768, [](std::uint8_t b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(pcx_header, pcx_header + 128, [](std::uint8_t b) { return b == 0x22; }));
    EXPECT_EQ(host.events, std::vector<std::string>{"open " + name + " missing"});
}

TEST(PcxLoad, EndlessDeviceEndsAtOnce) {
    TestHost host;
    GuardedFrame frame;
    load_pcx("/dev/zero", frame.frame());
    EXPECT_TRUE(frame_matches(frame.frame(), blank_frame()));
    EXPECT_TRUE(std::all_of(palette, palette + 768, [](std::uint8_t b) { return b == 0; }));
}

// ---- Pictures written by real encoders (tests/fixtures/make_encoder_fixtures.sh) ----

Bytes read_fixture(const std::string& name) {
    std::ifstream in(std::string(KELMOSA_FIXTURES) + "/encoders/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Indices {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

// A binary PGM whose grey levels are the encoder's palette indices.
Indices read_pgm(const Bytes& file) {
    Indices image;
    std::string text(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream in(text);
    std::string magic;
    int maxval = 0;
    in >> magic >> image.width >> image.height >> maxval;
    if (magic != "P5" || maxval != 255) return {};
    const auto start = static_cast<std::size_t>(in.tellg()) + 1;
    image.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
    return image;
}

class EncoderPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(EncoderPictures, DecodeToTheEncodersOwnIndices) {
    const std::string name = GetParam();
    const Bytes pcx = read_fixture(name + ".pcx");
    const Indices want = read_pgm(read_fixture(name + ".pgm"));
    ASSERT_GT(pcx.size(), 128u + 769u) << name;
    ASSERT_EQ(want.pixels.size(), static_cast<std::size_t>(want.width) * want.height) << name;
    ASSERT_EQ(pcx[3], 8) << "bits per pixel";
    ASSERT_EQ(pcx[65], 1) << "planes";
    ASSERT_EQ(pcx[pcx.size() - 769], 0x0C) << "palette marker";

    TestHost host;
    GuardedFrame frame;
    load_pcx((std::string(KELMOSA_FIXTURES) + "/encoders/" + name + ".pcx").c_str(), frame.frame());
    Bytes expected = blank_frame();
    for (int y = 0; y < want.height; ++y) {
        std::copy_n(want.pixels.begin() + y * want.width, want.width, expected.begin() + y * FRAME_WIDTH);
    }
    EXPECT_TRUE(frame_matches(frame.frame(), expected));
    EXPECT_EQ(current_palette(), shifted_palette_of(Bytes(pcx.end() - 768, pcx.end())));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EncoderPictures,
                         ::testing::Values("imagemagick-32x20", "imagemagick-33x20", "pillow-32x20",
                                           "pillow-33x20", "netpbm-32x20", "netpbm-33x20"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });
}  // namespace
