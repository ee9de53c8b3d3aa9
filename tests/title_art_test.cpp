// The title art's writers, read back with the program's own readers, and the art the
// build draws into the run folder, held to what the title and the editor need of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "formats/sprite_writer.h"
#include "app/pcx_loader.h"
#include "app/sprite_slots.h"
#include "gfx/frame.h"
#include "support/bytes_match.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empties the slots at the end of a test, however it ends.
struct SlotsReleased {
    ~SlotsReleased() { release_sprites(sprites); }
};

int le16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

Bytes test_palette() {
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(255 - i * 5);
    return rgb;
}

// The scan lines of a written PCX file, item by item: each must hold exactly
// BytesPerLine bytes, no run may reach into the next, and the palette must follow.
std::string scan_line_fault(const Bytes& file) {
    const int height = le16(file, 10) + 1;
    const int bytes_per_line = le16(file, 66);
    std::size_t at = 128;
    for (int row = 0; row < height; ++row) {
        int filled = 0;
        while (filled < bytes_per_line) {
            if (at >= file.size()) return "data ends in row " + std::to_string(row);
            const std::uint8_t b = file[at++];
            const int count = b >= 0xC0 ? b & 0x3F : 1;
            if (b >= 0xC0) ++at;
            if (count == 0) return "an empty run in row " + std::to_string(row);
            filled += count;
        }
        if (filled != bytes_per_line) return "a run crosses the end of row " + std::to_string(row);
    }
    if (at != file.size() - 769) return "bytes between the picture data and the palette";
    if (file[at] != 0x0C) return "no 0Ch before the palette";
    return "";
}

// ---------------------------------------------------------------------------
// The PCX writer, read back by load_pcx.

struct PictureCase {
    std::string name;
    int width;
    int height;
    std::uint8_t (*pixel)(int x, int y);
};

const PictureCase picture_cases[] = {
    // Every value, lone bytes of C0h and more among them.
    {"EveryColourOnAFullFrame", 320, 200, [](int x, int y) { return static_cast<std::uint8_t>(x * 7 + y * 13); }},
    // Runs longer than 63, and runs that reach a row's end in a colour of C0h or more.
    {"LongRunsUpToTheRowEnds", 320, 200,
     [](int x, int y) { return static_cast<std::uint8_t>(y % 3 == 0 ? 0xC0 + y % 64 : x / 70 + y * 31); }},
    {"SmallerPicture", 64, 10, [](int x, int y) { return static_cast<std::uint8_t>((x ^ y) * 29); }},
    // Scan lines of an even length: one pad byte each, which the reader skips.
    {"OddWidthIsPadded", 33, 5, [](int x, int y) { return static_cast<std::uint8_t>(0xF0 + (x + y) % 16); }},
};

class PcxWriterRoundTrip : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PcxWriterRoundTrip, ReadsBackByteForByte) {
    const PictureCase& c = GetParam();
    Bytes pixels;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) pixels.push_back(c.pixel(x, y));
    const Bytes rgb = test_palette();
    const Bytes file = art::pcx_file(c.width, c.height, pixels.data(), rgb.data());

    const Bytes header_start{0x0A, 5, 1, 8, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(header_start.begin(), header_start.end(), file.begin())) << "manufacturer .. Ymin";
    EXPECT_EQ(le16(file, 8), c.width - 1);
    EXPECT_EQ(le16(file, 10), c.height - 1);
    EXPECT_EQ(file[65], 1) << "planes";
    EXPECT_EQ(le16(file, 66), c.width + c.width % 2) << "BytesPerLine";
    EXPECT_EQ(scan_line_fault(file), "");
    EXPECT_TRUE(bytes_match({file.data() + file.size() - 768, 768}, rgb))
        << "the palette as the last 768 bytes";

    TestHost host;
    ScratchDir dir;
    dir.write("picture.pcx", file);
    Bytes frame(FRAME_BYTES, 0xEE);
    load_pcx(dir.file("picture.pcx").c_str(), frame.data());

    Bytes want(FRAME_BYTES, 0);
    for (int y = 0; y < c.height; ++y)
        std::copy_n(pixels.begin() + y * c.width, c.width, want.begin() + y * FRAME_WIDTH);
    EXPECT_TRUE(bytes_match(frame, want, FRAME_WIDTH));
    Bytes want_palette(768);
    std::transform(rgb.begin(), rgb.end(), want_palette.begin(), [](std::uint8_t v) { return v >> 2; });
    EXPECT_TRUE(bytes_match({palette, 768}, want_palette)) << "palette";
}

INSTANTIATE_TEST_SUITE_P(Cases, PcxWriterRoundTrip, ::testing::ValuesIn(picture_cases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The sprite writer, read back by load_sprite.

struct SpriteCase {
    std::string name;
    int width;
    int height;
};

const SpriteCase sprite_cases[] = {
    {"OnePixel", 1, 1},
    {"DogSized", 48, 44},
    {"WideAndShort", 160, 3},
    {"WholeScreen", 320, 200},  // 64000 pixel bytes, the largest a slot takes
};

class SpriteWriterRoundTrip : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteWriterRoundTrip, ReadsBackByteForByte) {
    const SpriteCase& c = GetParam();
    Bytes pixels;
    for (int i = 0; i < c.width * c.height; ++i) pixels.push_back(static_cast<std::uint8_t>(i * 37 + i / 256));
    const Bytes file = art::sprite_file(c.width, c.height, pixels.data());
    ASSERT_EQ(file.size(), 4u + pixels.size()) << "nothing but the size and the pixels";
    EXPECT_EQ(le16(file, 0), c.width);
    EXPECT_EQ(le16(file, 2), c.height);

    TestHost host;
    SlotsReleased released;
    ScratchDir dir;
    ASSERT_TRUE(art::write_sprite(dir.file("s.spr"), c.width, c.height, pixels.data()));
    EXPECT_EQ(dir.read("s.spr"), file) << "write_sprite writes what sprite_file makes";
    load_sprite(dir.file("s.spr").c_str(), 3);
    const Sprite loaded = sprites[3];
    EXPECT_EQ(loaded.width, c.width);
    EXPECT_EQ(loaded.height, c.height);
    ASSERT_NE(loaded.pixels, nullptr);
    EXPECT_TRUE(bytes_match({loaded.pixels, pixels.size()}, pixels, c.width));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteWriterRoundTrip, ::testing::ValuesIn(sprite_cases),
                         [](const ::testing::TestParamInfo<SpriteCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The art in the run folder, as the build drew it.

std::string run_file(const std::string& name) { return std::string(KELMOSA_RUN_DIR) + "/" + name; }

// 6-bit red, green, blue of colour `index` after a load.
struct Rgb {
    int r, g, b;
};
Rgb colour(int index) { return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]}; }

class RunFolderArt : public ::testing::Test {
protected:
    TestHost host;
    SlotsReleased released;
    Bytes frame = Bytes(FRAME_BYTES, 0xEE);

    void load_picture(const std::string& name) {
        const Bytes file = read_whole(run_file(name));
        ASSERT_GT(file.size(), 128u + 769u) << name << " is missing from the run folder";
        // The one layout the reader serves: a full frame, scan lines of 320, runs kept
        // within them, the marker and the palette at the end.
        EXPECT_EQ(file[0], 0x0A);
        EXPECT_EQ(file[1], 5);
        EXPECT_EQ(file[2], 1);
        EXPECT_EQ(file[3], 8);
        EXPECT_EQ(le16(file, 4), 0);
        EXPECT_EQ(le16(file, 6), 0);
        EXPECT_EQ(le16(file, 8), 319);
        EXPECT_EQ(le16(file, 10), 199);
        EXPECT_EQ(file[65], 1);
        EXPECT_EQ(le16(file, 66), 320);
        EXPECT_EQ(scan_line_fault(file), "") << name;
        std::fill(std::begin(palette), std::end(palette), 0xEE);
        load_pcx(run_file(name).c_str(), frame.data());
    }

    Sprite load_slot(int slot) {
        load_sprite(run_file(sprite_file_names[slot]).c_str(), slot);
        return sprites[slot];
    }
};

// Black for the status line's background, white for its text and the prompts, and a
// clear blue for the confirmed box.
void expect_the_editors_colours(const std::string& name) {
    const Rgb black = colour(0), white = colour(15), blue = colour(1);
    EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0) << name << ": colour 0 is black";
    EXPECT_TRUE(white.r == 63 && white.g == 63 && white.b == 63) << name << ": colour 15 is white";
    EXPECT_TRUE(blue.b >= 56 && blue.r * 2 <= blue.b && blue.g * 2 <= blue.b)
        << name << ": colour 1 is " << blue.r << "," << blue.g << "," << blue.b << ", not a clear blue";
}

TEST_F(RunFolderArt, TitlePictureKeepsTheEditorsColoursAndPlainStatusRows) {
    load_picture("kelmosa.vek");
    expect_the_editors_colours("kelmosa.vek");
    // The status line is printed white on black at text row 2 or 24, from column 2;
    // with the sleeping dog stamped in, those rows stay black, so it reads cleanly.
    const Sprite zzz = load_slot(6);
    put_sprite(110, 140, zzz.width, zzz.height, frame.data(), zzz.pixels);
    for (int y : {8, 15, 184, 191}) {
        for (int x = 8; x < FRAME_WIDTH; ++x) {
            ASSERT_EQ(frame[y * FRAME_WIDTH + x], 0) << "column " << x << ", row " << y;
        }
    }
}

TEST_F(RunFolderArt, SamplesShareTheTitlesPalette) {
    load_picture("kelmosa.vek");
    const Bytes title_palette(std::begin(palette), std::end(palette));
    for (const char* name : {"sheet.pcx", "yard.pcx"}) {
        SCOPED_TRACE(name);
        load_picture(name);
        expect_the_editors_colours(name);
        // A cut-out saved from a sample then shows in its own colours in the title.
        EXPECT_TRUE(bytes_match({palette, 768}, title_palette));
        EXPECT_GT(std::count_if(frame.begin(), frame.end(), [](std::uint8_t p) { return p != 0; }), 1000)
            << "a picture with something in it";
    }
}

TEST_F(RunFolderArt, SpritesFitTheirPlaces) {
    struct Limit {
        int slot;
        int min_width, max_width, min_height, max_height;
    };
    // The dog stands at column 110 and must end before the right-hand sprite at 160;
    // the right-hand sprites stand at (160,140) and must stay on the screen.
    const Limit limits[] = {
        {0, 40, 48, 40, 48}, {1, 40, 48, 40, 48}, {6, 40, 48, 40, 48},
        {2, 1, 160, 1, 60},  {3, 1, 160, 1, 60},  {4, 1, 160, 1, 60}, {5, 1, 160, 1, 60},
    };
    for (const Limit& limit : limits) {
        const std::string name = sprite_file_names[limit.slot];
        SCOPED_TRACE(name);
        const Bytes file = read_whole(run_file(name));
        ASSERT_GE(file.size(), 4u) << "missing from the run folder";
        const Sprite s = load_slot(limit.slot);
        EXPECT_EQ(file.size(), 4u + static_cast<std::size_t>(s.width) * s.height) << "nothing behind the pixels";
        EXPECT_GE(s.width, limit.min_width);
        EXPECT_LE(s.width, limit.max_width);
        EXPECT_GE(s.height, limit.min_height);
        EXPECT_LE(s.height, limit.max_height);
        ASSERT_NE(s.pixels, nullptr);
        // Drawn with colour 0 transparent, each shows as a shape, not as a box.
        const int w = s.width, h = s.height;
        for (int corner : {0, w - 1, (h - 1) * w, h * w - 1}) EXPECT_EQ(s.pixels[corner], 0) << "corner";
        EXPECT_GT(std::count_if(s.pixels, s.pixels + w * h, [](std::uint8_t p) { return p != 0; }), w * h / 8);
    }
    const Sprite dog1 = sprites[0], dog2 = sprites[1], zzz = sprites[6];
    EXPECT_LE(110 + dog1.width - 1, 159) << "the dog reaches into the right-hand sprite";
    EXPECT_TRUE(dog2.width == dog1.width && dog2.height == dog1.height) << "the blinking dog's size";
    EXPECT_TRUE(zzz.width == dog1.width && zzz.height == dog1.height) << "the sleeping dog's size";
}
}  // namespace
