// The sprite reader: what each kind of file leaves in a slot, and releasing the slots;
// and the size words every reader and writer of sprite files shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/sprite_slots.h"
#include "formats/sprite.h"
#include "formats/sprite_writer.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The header, then whatever pixels the case wants: cut short, exact, or running on.
Bytes sprite_file(int width, int height, const Bytes& pixels) {
    // The header is not checked against the pixels: 3 x 2 with numbered(4) makes a file two pixels
    // short.
    Bytes file = art::sprite_header(width, height);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Values run from 1 to 251, never 0, so a zero found in a slot was filled in by the reader and did
// not come from the file.
Bytes numbered(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(1 + i % 251);
    return b;
}

// When keeps_old is true, width, height and pixels are not looked at; the test compares the slot
// with the earlier sprite instead.
struct SpriteCase {
    std::string name;
    bool exists;  // false: the file is missing
    Bytes file;
    bool keeps_old;  // the slot stays as the earlier load left it
    int width;
    int height;
    Bytes pixels;  // empty: no block
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SpriteCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SpriteCase& c, std::ostream* out) { *out << c.name; }

std::vector<SpriteCase> sprite_cases() {
    // Becomes 1, 2, 3, 4, 0, 0: the four pixels the file has, then zeros for the two it lacks.
    Bytes short_pixels = numbered(4);
    short_pixels.resize(6, 0);
    Bytes behind = numbered(6);
    behind.insert(behind.end(), {0xEE, 0xEE, 0xEE});
    return {
        {"Normal", true, sprite_file(3, 2, numbered(6)), false, 3, 2, numbered(6)},
        {"BytesBehindThePixelsAreIgnored", true, sprite_file(3, 2, behind), false, 3, 2, numbered(6)},
        {"MissingPixelsAreZero", true, sprite_file(3, 2, numbered(4)), false, 3, 2, short_pixels},
        {"LargestSprite", true, sprite_file(320, 200, numbered(64000)), false, 320, 200, numbered(64000)},
        {"EmptyFileIsAnEmptySlot", true, {}, false, 0, 0, {}},
        {"TwoByteFileHasWidthOnly", true, {5, 0}, false, 5, 0, {}},
        {"ThreeByteFileHasTheLowByteOfTheHeight", true, {2, 0, 3}, false, 2, 3, Bytes(6, 0)},
        {"ZeroWidthHasNoPixels", true, sprite_file(0, 7, {}), false, 0, 7, {}},
        {"ZeroHeightHasNoPixels", true, sprite_file(9, 0, {}), false, 9, 0, {}},
        // 40000 x 1 fits a block; as a signed width it is negative, so it draws nothing.
        {"WidthWithTopBitSetKeepsItsSign", true, sprite_file(40000, 1, {}), false, 40000 - 65536, 1,
         Bytes(40000, 0)},
        {"OversizeHeaderLeavesTheSlot", true, sprite_file(321, 200, numbered(100)), true, 0, 0, {}},
        {"HugeHeaderLeavesTheSlot", true, sprite_file(0xFFFF, 0xFFFF, {}), true, 0, 0, {}},
        {"MissingFileLeavesTheSlot", false, {}, true, 0, 0, {}},
    };
}

class SpriteFiles : public ::testing::TestWithParam<SpriteCase> {
protected:
    // The slots are global and outlive the test, so a block left here would be carried into the
    // next one.
    void TearDown() override { release_sprites(sprites); }
};

TEST_P(SpriteFiles, FillTheSlot) {
    const SpriteCase& c = GetParam();
    TestHost host;
    ScratchDir dir;
    // Every case loads over an earlier sprite, whose block goes when it is replaced.
    const Bytes earlier = {7, 8, 9, 10};
    dir.write("earlier.spr", sprite_file(2, 2, earlier));
    load_sprite(dir.file("earlier.spr").c_str(), 4);
    // Kept to tell whether a refused load leaves the very same block. After a load that replaces
    // the sprite this pointer must not be read through.
    const std::uint8_t* earlier_block = sprites[4].pixels;
    ASSERT_NE(earlier_block, nullptr);

    if (c.exists) dir.write("case.spr", c.file);
    // For a missing file the load still runs, on a name that was never written.
    load_sprite(dir.file("case.spr").c_str(), 4);

    const Sprite& s = sprites[4];
    if (c.keeps_old) {
        EXPECT_EQ(s.width, 2);
        EXPECT_EQ(s.height, 2);
        ASSERT_EQ(s.pixels, earlier_block);
        EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), s.pixels));
    } else {
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        // No pixels means a null pointer, even when one side is not zero, as with 9 x 0.
        if (c.pixels.empty()) {
            EXPECT_EQ(s.pixels, nullptr);
        } else {
            ASSERT_NE(s.pixels, nullptr);
            // Reads as many bytes from the block as the case expects, so the block must be at
            // least that long: 40000 bytes for the 40000 x 1 case, though its stored width is
            // -25536.
            EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), s.pixels));
        }
    }
    // A load may touch only the slot it was given.
    for (int slot = 0; slot < SPRITE_SLOTS; ++slot) {
        if (slot == 4) continue;
        EXPECT_EQ(sprites[slot].pixels, nullptr) << "slot " << slot;
    }
    // The earlier sprite logged an open event too, so the last one is the case's.
    const std::string open_event = "open " + dir.file("case.spr") + (c.exists ? " ok" : " missing");
    EXPECT_EQ(events_starting(host.events, "open ").back(), open_event);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteFiles, ::testing::ValuesIn(sprite_cases()),
                         [](const ::testing::TestParamInfo<SpriteCase>& info) { return info.param.name; });

// Slot 3 holds a height of 3 but no block, so a release that passed over slots with null pixels
// would leave that height behind. Slots 0 and 6 hold blocks, with unused slots between them.
TEST(SpriteSlots, ReleaseEmptiesEverySlot) {
    TestHost host;
    ScratchDir dir;
    dir.write("a.spr", sprite_file(2, 1, {1, 2}));
    dir.write("zero.spr", sprite_file(0, 3, {}));
    load_sprite(dir.file("a.spr").c_str(), 0);
    load_sprite(dir.file("zero.spr").c_str(), 3);
    load_sprite(dir.file("a.spr").c_str(), 6);
    release_sprites(sprites);
    for (const Sprite& s : sprites) {
        EXPECT_EQ(s.width, 0);
        EXPECT_EQ(s.height, 0);
        EXPECT_EQ(s.pixels, nullptr);
    }
}
}  // namespace

// The size words, both ways: the writer's bytes decode to the size it was given, the
// signed words of the cutter's and the notices' reading, and the pixels that follow.
TEST(SpriteSize, WordsBothWaysAndThePixelsTheyCallFor) {
    struct Case {
        const char* name;
        std::int16_t width, height;
        Bytes words;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {"small", 3, 2, {3, 0, 2, 0}, 6},
        {"high bytes", 0x0102, 0x0304, {2, 1, 4, 3}, std::uint64_t{0x0102} * 0x0304},
        {"largest", 32767, 32767, {0xFF, 0x7F, 0xFF, 0x7F}, std::uint64_t{32767} * 32767},
        {"zero width", 0, 5, {0, 0, 5, 0}, 0},
        {"zero height", 5, 0, {5, 0, 0, 0}, 0},
        {"negative width", -1, 4, {0xFF, 0xFF, 4, 0}, 0},
        {"negative height", 4, -32768, {4, 0, 0x00, 0x80}, 0},
    };
    for (const Case& c : cases) {
        Bytes out(SPRITE_SIZE_BYTES, 0xEE);
        put_sprite_size(c.width, c.height, out.data());
        EXPECT_EQ(out, c.words) << c.name;
        EXPECT_EQ(art::sprite_header(c.width, c.height), c.words) << c.name << ": the art's writer";
        const SpriteSize size = read_sprite_size(c.words.data());
        EXPECT_EQ(size.width, c.width) << c.name;
        EXPECT_EQ(size.height, c.height) << c.name;
        EXPECT_EQ(sprite_pixel_bytes(size), c.pixels) << c.name;
    }
}
