// kelmosa-cut's parts in-process: output names, cut-list words, and the PCX decoder
// for pictures larger than the frame held to the editor's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "cut/cut_list.h"
#include "cut/detect.h"
#include "cut/encode_output.h"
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
        // Values run from 1 to 255 and 0 never occurs; with seed 3 the first pixel is 4, the one
        // to its right 11 and the one below it 17. Values of 0xC0 and up do occur, which PCX can't
        // store as plain bytes because their top two bits mark a run.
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
    // The numbers all differ, so a field filled from the wrong member gives a wrong name.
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
            // The status is checked too, so this catches by hand. ADD_FAILURE doesn't stop the
            // test, so the remaining patterns still run.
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

// An output's kind is its name's ending, as std::filesystem reads one, in any case.
TEST(OutputNames, TheEndingIsThatOfTheLastNameInThePath) {
    struct Case {
        const char* path;
        const char* ending;
    };
    // A dot in a directory doesn't count, nor does one that starts the last name. "..." is neither
    // of the two special names, so its last dot is an ending by itself.
    for (const Case& c : {Case{"a.spr", ".spr"}, Case{"t/A.PNG", ".png"}, Case{"x..pcx", ".pcx"}, Case{"d.png/raw", ""},
                          Case{".spr", ""}, Case{"t/.png", ""}, Case{"t/..", ""}, Case{"t/.", ""}, Case{"...", "."},
                          Case{"a.b/c.tar.raw", ".raw"}, Case{"noending", ""}}) {
        EXPECT_EQ(ending_of(c.path), c.ending) << c.path;
    }
}

TEST(CutListWords, SplitsAtSpacesKeepsQuotedOnesAndEndsAtAHash) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(cut_list_words("cut a.pcx --box 1,2,3,4 -o b.spr"), (Words{"cut", "a.pcx", "--box", "1,2,3,4", "-o", "b.spr"}));
    // Covers tabs, a trailing carriage return that must not stick to the last word, and
    // backslashes that come back as forward slashes.
    EXPECT_EQ(cut_list_words("  \tcut\t\"my sheet.pcx\" -o tiles\\a.spr\r"),
              (Words{"cut", "my sheet.pcx", "-o", "tiles/a.spr"}));
    EXPECT_EQ(cut_list_words("# a comment"), Words{});
    EXPECT_EQ(cut_list_words("info a.pcx # why"), (Words{"info", "a.pcx"}));
    // A hash inside a word belongs to the word.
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
    // A byte with its top two bits set holds a run length in its low six. 0xC5 gives five 7s, then
    // 0xCA gives ten pixels of 0xC1, from pixel 5 to pixel 14 and so over the end of the first
    // 8-pixel line. After the single 3 and 4, a run of 63 starts at pixel 17, with 31 of the 48
    // pixels left.
    Bytes data = {0xC5, 7, 0xCA, 0xC1, 3, 4, 0xFF, 0xC3, 9};
    // Keeps just the 128-byte header, so the hand-made data replaces both the encoded pixels and
    // the palette.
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
    // Each picture must fit in the frame, since the comparison below reads the frame at every x
    // and y of the picture.
    for (const DecodeCase& c : cases) {
        const Bytes& f = c.file;
        ASSERT_TRUE(pcx_has_scan_lines(f.data())) << c.name;
        // The header stores the last column and row, low byte first, so a width of 33 is stored as
        // 32.
        const int w = (f[8] | f[9] << 8) + 1;
        const int h = (f[10] | f[11] << 8) + 1;
        // The two buffers start with different fills, 0xAA here and 0 in the frame. A pixel that
        // decode_pcx_image leaves unwritten therefore shows as wrong, even where the data has run
        // out.
        Bytes whole(std::size_t(w) * h, 0xAA);
        decode_pcx_image(f.data(), f.size(), w, h, f[66] | f[67] << 8, whole.data());
        Bytes frame(FRAME_BYTES);
        decode_pcx(f.data(), f.size(), frame.data());
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            // The rows are w apart in one buffer and FRAME_WIDTH apart in the other.
            for (int x = 0; x < w; ++x) wrong += whole[std::size_t(y) * w + x] != frame[y * FRAME_WIDTH + x];
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(FullSizePcx, ReportsWhereTheDataEndsOrThatItRanOut) {
    // Neighbours differ and all values are below 0xC0, so each pixel takes one byte and the data
    // ends at 128 + 8 = 136.
    const Bytes file = pcx_of(4, 2, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    // eight single pixels, then the marker and the palette
    EXPECT_EQ(decode_pcx_image(file.data(), file.size(), 4, 2, 4, nullptr), 128u + 8u);
    // Keeps the header and three of the eight pixels. The expected result, one more than the size,
    // can't be mistaken for an end inside the file.
    const Bytes cut(file.begin(), file.begin() + 131);
    EXPECT_EQ(decode_pcx_image(cut.data(), cut.size(), 4, 2, 4, nullptr), cut.size() + 1);
}
}  // namespace

// ---- detect against the plain search ----

namespace {
// The plain forms: a flood fill from each unseen pixel in reading order, and joining
// any two boxes closer than `merge` until none are.
std::vector<FoundBox> plain_find(const Picture& p, int background, int connect, int merge) {
    std::vector<FoundBox> boxes;
    std::vector<char> seen(p.pixels.size(), 0);
    for (std::size_t start = 0; start < p.pixels.size(); ++start) {
        if (seen[start] != 0 || p.pixels[start] == background) continue;
        std::vector<std::size_t> stack = {start};
        // Marked when pushed, not when popped, so no pixel gets on the stack twice.
        seen[start] = 1;
        // The extents start inside out, so the first pixel popped sets all four.
        int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            const int x = static_cast<int>(at % p.width), y = static_cast<int>(at / p.width);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (connect == 4 && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    // Must come before the index is worked out: an nx of -1 would land on the last
                    // pixel of the row above.
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    const std::size_t next = std::size_t(ny) * p.width + nx;
                    if (seen[next] != 0 || p.pixels[next] == background) continue;
                    seen[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        boxes.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1, 0, 0});
    }
    // The larger of the empty columns and empty rows between two boxes, 0 if they touch or
    // overlap. With a at x 0, 4 wide, and b at x 6 in the same rows, the gap is 2: a merge of 2
    // leaves them apart and 3 joins them.
    const auto gap = [](const FoundBox& a, const FoundBox& b) {
        return std::max(std::max({0, b.x - (a.x + a.w), a.x - (b.x + b.w)}),
                        std::max({0, b.y - (a.y + a.h), a.y - (b.y + b.h)}));
    };
    // A joined box may now be close to one already passed over, so passes repeat until one joins
    // nothing. Each join removes a box, so this ends.
    for (bool again = merge > 0; again;) {
        again = false;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size();) {
                if (gap(boxes[a], boxes[b]) >= merge) {
                    ++b;
                    continue;
                }
                FoundBox& j = boxes[a];
                // The right and bottom edges are taken before x and y move, because w and h count
                // from the old corner.
                const int right = std::max(j.x + j.w, boxes[b].x + boxes[b].w);
                const int bottom = std::max(j.y + j.h, boxes[b].y + boxes[b].h);
                j.x = std::min(j.x, boxes[b].x), j.y = std::min(j.y, boxes[b].y);
                j.w = right - j.x, j.h = bottom - j.y;
                // The next box slides into place b, so b isn't advanced. As b is after a, the
                // reference j stays valid.
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(b));
                again = true;
            }
        }
    }
    put_in_reading_order(boxes);
    return boxes;
}

// Scattered specks and strokes of a few colours, the same every run.
Picture specks(int w, int h, unsigned seed, int density) {
    Picture p;
    p.width = w, p.height = h;
    p.pixels.assign(std::size_t(w) * h, 0);
    for (std::size_t k = 0; k < p.pixels.size(); ++k) {
        // Unsigned arithmetic wraps by definition, so overflow is harmless and the sequence
        // repeats exactly.
        seed = seed * 1103515245u + 12345u;
        // Density is the percentage of pixels set. Colours are 1 to 3, leaving 0 as the
        // background.
        if (static_cast<int>((seed >> 16) % 100) < density) p.pixels[k] = static_cast<std::uint8_t>(1 + (seed >> 8) % 3);
    }
    return p;
}
}  // namespace

TEST(Detect, FindsWhatThePlainSearchFindsInTheSameOrder) {
    for (const int density : {2, 10, 30, 55}) {
        for (const int connect : {4, 8}) {
            for (const int merge : {0, 1, 2, 5, 40}) {
                const Picture p = specks(97, 61, static_cast<unsigned>(density * 31 + connect), density);
                const std::vector<FoundBox> want = plain_find(p, 0, connect, merge);
                // The limit of 1 << 20 is far above the 97 x 61 = 5917 pixels, so it can't be what
                // stops a search here.
                const std::vector<FoundBox> got = find_sprites(p, 0, connect, 1, 1, merge, 1u << 20);
                // Stops the test on a mismatch, as the loop below indexes both lists by the same
                // k.
                ASSERT_EQ(got.size(), want.size()) << density << "% " << connect << " merge " << merge;
                for (std::size_t k = 0; k < got.size(); ++k) {
                    // A vector of ints can be compared and printed by gtest without FoundBox
                    // having operators of its own.
                    const auto key = [](const FoundBox& b) { return std::vector<int>{b.x, b.y, b.w, b.h, b.row, b.col}; };
                    ASSERT_EQ(key(got[k]), key(want[k])) << density << "% " << connect << " merge " << merge << " box " << k;
                }
            }
        }
    }
}

TEST(Detect, RefusesMorePiecesThanItMayHold) {
    const Picture p = specks(64, 64, 7, 30);
    // Merge is 0, so this counts the pieces before any joining. The limit is inclusive: exactly
    // that many pass and one fewer throws.
    const std::size_t pieces = find_sprites(p, 0, 4, 1, 1, 0, 1u << 20).size();
    EXPECT_NO_THROW(find_sprites(p, 0, 4, 1, 1, 0, pieces));
    EXPECT_THROW(find_sprites(p, 0, 4, 1, 1, 0, pieces - 1), Failure);
}
