// The 8x8 font: space is blank, every other glyph has ink and its own shape, and
// letters and digits leave their rightmost column empty as the gap between cells.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "platform/machine/font8x8.h"

namespace {
const std::uint8_t* glyph(int c) { return font8x8[c - FONT_FIRST]; }

bool has_ink(int c) {
    for (int y = 0; y < 8; ++y) {
        if (glyph(c)[y] != 0) return true;
    }
    return false;
}

TEST(Font, SpaceIsBlankAndEveryOtherGlyphHasInk) {
    EXPECT_FALSE(has_ink(' '));
    for (int c = FONT_FIRST + 1; c <= FONT_LAST; ++c) {
        EXPECT_TRUE(has_ink(c)) << "'" << static_cast<char>(c) << "' is blank";
    }
}

TEST(Font, NoTwoGlyphsAreAlike) {
    for (int a = FONT_FIRST; a <= FONT_LAST; ++a) {
        for (int b = a + 1; b <= FONT_LAST; ++b) {
            EXPECT_NE(std::memcmp(glyph(a), glyph(b), 8), 0)
                << "'" << static_cast<char>(a) << "' and '" << static_cast<char>(b) << "'";
        }
    }
}

TEST(Font, LettersAndDigitsLeaveTheRightColumnEmpty) {
    for (int c = FONT_FIRST; c <= FONT_LAST; ++c) {
        if (!std::isalnum(c)) continue;
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(glyph(c)[y] & 0x01, 0) << "'" << static_cast<char>(c) << "' row " << y;
        }
    }
}
}  // namespace
