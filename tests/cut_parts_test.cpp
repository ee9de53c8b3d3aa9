// kelmosa-cut's parts in-process: output names, cut-list words, and the PCX decoder
// for pictures larger than the frame held to the editor's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "cut/cut_list.h"
#include "cut/failure.h"
#include "cut/pattern.h"
#include "formats/pcx.h"
#include "gfx/frame.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Pixels that differ from their neighbours, so a shifted byte shows.
Bytes pattern_of(int w, int h, int seed) {
    Bytes out(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out[std::size_t(y) * w + x] = static_cast<std::uint8_t>(1 + (x * 7 + y * 13 + seed) % 255);
    }
    return out;
}

Bytes pcx_of(int w, int h, const Bytes& pixels) {
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i * 3);
    return art::pcx_file(w, h, pixels.data(), rgb.data());
}

struct PatternCase {
    const char* pattern;
    const char* name;  // expected, or null for a usage error
};

TEST(Pattern, FillsEachFieldAndRefusesUnknownOnes) {
    const PatternFields fields{"sheet", 7, 2, 3, 48, 32, 16, 8};
    const PatternCase cases[] = {
        {"{name}_{i}.png", "sheet_7.png"},
        {"tiles/{name}/{i:03}.spr", "tiles/sheet/007.spr"},
        {"r{row}c{col}", "r2c3"},
        {"{x},{y} {w}x{h}", "48,32 16x8"},
        {"{{i}}={i}", "{i}=7"},
        {"plain.spr", "plain.spr"},
        {"{nope}", nullptr},
        {"{i", nullptr},
        {"i}", nullptr},
        {"{i:x3}", nullptr},
        {"{name:03}", nullptr},
    };
    for (const PatternCase& c : cases) {
        if (c.name == nullptr) {
            try {
                expand_pattern(c.pattern, fields);
                ADD_FAILURE() << c.pattern << " was taken";
            } catch (const Failure& f) {
                EXPECT_EQ(f.status, EXIT_USAGE) << c.pattern;
            }
        } else {
            EXPECT_EQ(expand_pattern(c.pattern, fields), c.name) << c.pattern;
        }
    }
    EXPECT_EQ(base_name("art/dog.walk.pcx"), "dog.walk");
}

TEST(CutListWords, SplitsAtSpacesKeepsQuotedOnesAndEndsAtAHash) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(cut_list_words("cut a.pcx --box 1,2,3,4 -o b.spr"), (Words{"cut", "a.pcx", "--box", "1,2,3,4", "-o", "b.spr"}));
    EXPECT_EQ(cut_list_words("  \tcut\t\"my sheet.pcx\" -o x\\ y.spr\r"), (Words{"cut", "my sheet.pcx", "-o", "x y.spr"}));
    EXPECT_EQ(cut_list_words("# a comment"), Words{});
    EXPECT_EQ(cut_list_words("info a.pcx # why"), (Words{"info", "a.pcx"}));
    EXPECT_EQ(cut_list_words("info a#b.pcx"), (Words{"info", "a#b.pcx"}));
    EXPECT_THROW(cut_list_words("info \"a.pcx"), Failure);
}

// The full-size decoder must give what the editor's reader gives wherever both see
// the picture: the top-left of the frame.
struct DecodeCase {
    const char* name;
    Bytes file;
};


// Runs that cross the ends of scan lines, then data that stops part-way.
Bytes runs_across_lines_then_cut_off() {
    Bytes file = pcx_of(8, 6, pattern_of(8, 6, 2));
    Bytes data = {0xC5, 7, 0xCA, 0xC1, 3, 4, 0xFF, 0xC3, 9};
    file.resize(128);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST(FullSizePcx, AgreesWithTheEditorsReaderOnTheFrame) {
    const DecodeCase cases[] = {
        {"even", pcx_of(40, 30, pattern_of(40, 30, 3))},
        {"odd_width_pad_byte", pcx_of(33, 20, pattern_of(33, 20, 1))},
        {"whole_frame", pcx_of(320, 200, pattern_of(320, 200, 4))},
        {"runs_across_lines_then_cut_off", runs_across_lines_then_cut_off()},
        {"header_only", art::pcx_header(3, 1, 4, Bytes(768).data())},
    };
    for (const DecodeCase& c : cases) {
        const Bytes& f = c.file;
        ASSERT_TRUE(pcx_has_scan_lines(f.data())) << c.name;
        const int w = (f[8] | f[9] << 8) + 1;
        const int h = (f[10] | f[11] << 8) + 1;
        Bytes whole(std::size_t(w) * h, 0xAA);
        decode_pcx_image(f.data(), f.size(), w, h, f[66] | f[67] << 8, whole.data());
        Bytes frame(FRAME_BYTES);
        decode_pcx(f.data(), f.size(), frame.data());
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) wrong += whole[std::size_t(y) * w + x] != frame[y * FRAME_WIDTH + x];
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(FullSizePcx, ReportsWhereTheDataEndsOrThatItRanOut) {
    const Bytes file = pcx_of(4, 2, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    // eight single pixels, then the marker and the palette
    EXPECT_EQ(decode_pcx_image(file.data(), file.size(), 4, 2, 4, nullptr), 128u + 8u);
    const Bytes cut(file.begin(), file.begin() + 131);
    EXPECT_EQ(decode_pcx_image(cut.data(), cut.size(), 4, 2, 4, nullptr), cut.size() + 1);
}
}  // namespace
