// BIOS text output: the cell grid of mode 13h, wrapping, line breaks, scrolling,
// and the text screen of mode 03h.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/lifecycle.h"
#include "platform/machine/font8x8.h"
#include "platform/services.h"
#include "platform/text_screen.h"
#include "support/test_host.h"

namespace {
// Whether the 8x8 cell shows exactly the glyph of `c` in colour 15 on 0.
bool cell_shows(int column, int row, char c) {
    // The font table starts at FONT_FIRST, so `c` must not be below it.
    const std::uint8_t* glyph = font8x8[c - FONT_FIRST];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Columns and rows count from 1. Cell (2,24) starts at x 8, y 184, which is offset 184
            // * 320 + 8 = 58888.
            const std::uint8_t v = video_memory[((row - 1) * 8 + y) * 320 + (column - 1) * 8 + x];
            // The highest bit of a glyph row is its leftmost pixel. Unset bits must be 0, so
            // leftover ink in the cell fails too.
            const std::uint8_t want = (glyph[y] & (0x80 >> x)) ? 15 : 0;
            if (v != want) return false;
        }
    }
    return true;
}

int ink_outside_cells(const std::vector<std::pair<int, int>>& cells) {
    int ink = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool inside = false;
            // Turns a pixel into its 1-based cell: x 8 to 15 is column 2, y 184 to 191 is row 24.
            for (const auto& [c, r] : cells) inside |= x / 8 + 1 == c && y / 8 + 1 == r;
            if (!inside && video_memory[y * 320 + x] != 0) ++ink;
        }
    }
    return ink;
}

TEST(TextOutput, PrintsAtTheCellOfTheTextCursor) {
    TestHost host;
    set_video_mode(MODE_13H);
    set_text_cursor(2, 24);
    print_text("X:%d", -6);
    EXPECT_TRUE(cell_shows(2, 24, 'X'));
    EXPECT_TRUE(cell_shows(3, 24, ':'));
    EXPECT_TRUE(cell_shows(4, 24, '-'));
    EXPECT_TRUE(cell_shows(5, 24, '6'));
    // The cell checks cannot see stray pixels elsewhere, so the rest of the screen is checked
    // here.
    EXPECT_EQ(ink_outside_cells({{2, 24}, {3, 24}, {4, 24}, {5, 24}}), 0);
    EXPECT_EQ(host.events.back(), "text 2 24 \"X:-6\"");
}

TEST(TextOutput, WrapsAtColumn40AndBreaksLines) {
    TestHost host;
    set_video_mode(MODE_13H);
    // Column 40 is the last, as 40 cells of 8 pixels fill the 320, so the third letter has to
    // wrap.
    set_text_cursor(39, 3);
    print_text("abc");
    EXPECT_TRUE(cell_shows(39, 3, 'a'));
    EXPECT_TRUE(cell_shows(40, 3, 'b'));
    EXPECT_TRUE(cell_shows(1, 4, 'c'));
    set_text_cursor(5, 10);
    print_text("d\ne");
    EXPECT_TRUE(cell_shows(5, 10, 'd'));
    EXPECT_TRUE(cell_shows(1, 11, 'e'));  // a line break returns to column 1
    int column = 0, row = 0;
    text_cursor_position(&column, &row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 11);
    // One call gives one event, with the cell where the text began and the line break written as a
    // backslash and an n.
    EXPECT_EQ(host.events.back(), "text 5 10 \"d\\ne\"");
}

TEST(TextOutput, ALineBreakOnTheLastRowScrollsTheScreenUp) {
    TestHost host;
    set_video_mode(MODE_13H);
    set_text_cursor(1, 25);
    print_text("z\n");
    // Printed on row 25, the letter is expected one row higher after the scroll.
    EXPECT_TRUE(cell_shows(1, 24, 'z'));
    for (int x = 0; x < 320 * 8; ++x) ASSERT_EQ(video_memory[192 * 320 + x], 0);
}

TEST(TextOutput, TheTraceEscapesQuotesAndBackslashes) {
    TestHost host;
    set_video_mode(MODE_13H);
    set_text_cursor(1, 1);
    print_text("a\"b\\c");
    // The printed text is a"b\c; in the trace, the quote and the backslash each gain a backslash
    // in front.
    EXPECT_EQ(host.events.back(), "text 1 1 \"a\\\"b\\\\c\"");
}

TEST(TextOutput, TheBannerStandsOnRows2468OfTheTextScreen) {
    TestHost host;
    set_video_mode(MODE_03H);
    {
        // the banner also goes to standard output, which this test does not need to see
        std::fflush(stdout);
        // Keeps a second descriptor for the real standard output, so that it can be put back
        // afterwards.
        const int saved = dup(1);
        const int null_out = open("/dev/null", O_WRONLY);
        dup2(null_out, 1);
        print_farewell();
        // The flush must come before descriptor 1 is restored, or the buffered banner would still
        // reach the real output.
        std::fflush(stdout);
        dup2(saved, 1);
        close(null_out);
        close(saved);
    }
    char row[TEXT_COLUMNS_03H + 1];
    const std::string rule = "=============================== KELMOSA ==============================";
    const auto row_text = [&](int r) {
        text_screen_row(r, row);
        std::string s = row;
        // Trims trailing blanks only, so leading ones still prove the indent. On a blank row
        // find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(2), rule);
    // Thirty blanks in front put the text at column 31.
    EXPECT_EQ(row_text(4), std::string(30, ' ') + "Thanks for using!!");
    EXPECT_EQ(row_text(6), std::string(30, ' ') + "In 9, August, 1994");
    EXPECT_EQ(row_text(8), rule);
    for (const int r : {3, 5, 7, 9, 10}) EXPECT_EQ(row_text(r), "") << "row " << r;
    int column = 0, cursor_row = 0;
    text_cursor_position(&column, &cursor_row);
    // The cursor is expected at the start of the row below the closing rule.
    EXPECT_EQ(column, 1);
    EXPECT_EQ(cursor_row, 9);
}
}  // namespace
