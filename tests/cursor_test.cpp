// The cursor's motion per pass and the status lines it places.
#include "app/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/box_mode.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/services.h"
#include "support/program_state.h"
#include "support/test_host.h"

namespace {
// One pass's arrows: any of "LRUD".
void hold_arrows(const std::string& keys) {
    // All four flags are written each time, so an arrow held in the previous pass is let go unless
    // it is named again.
    held[KEY_LEFT] = keys.find('L') != std::string::npos;
    held[KEY_RIGHT] = keys.find('R') != std::string::npos;
    held[KEY_UP] = keys.find('U') != std::string::npos;
    held[KEY_DOWN] = keys.find('D') != std::string::npos;
}

// Each test leaves the program as it starts, for the tests that come after.
template <typename Base>
class EditorState : public Base {
protected:
    // GoogleTest runs this after a failed assertion too, so one broken test does not pass its
    // cursor or selection on to the next.
    void TearDown() override { reset_program_state(); }
};

struct Position {
    int x, y, step;
    bool operator==(const Position&) const = default;
};

// Lets GoogleTest show a failed comparison as "(327,100 step 8)" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(" << p.x << "," << p.y << " step " << p.step << ")";
}

// `start` is loaded into the cursor, move_cursor runs once for each entry of `passes`, and `end`
// is what must be left.
struct MotionCase {
    const char* name;
    Position start;
    std::vector<std::string> passes;  // the arrows held in each pass; "" is none
    Position end;
};

// GoogleTest looks for this name when it prints a parameter; without it the struct would show as
// bytes.
void PrintTo(const MotionCase& c, std::ostream* out) { *out << c.name; }

class CursorMotion : public EditorState<::testing::TestWithParam<MotionCase>> {};
using StatusLine = EditorState<::testing::Test>;

TEST_P(CursorMotion, EndsWhereTheStepsLeadIt) {
    const MotionCase& c = GetParam();
    // The cursor is held in 16-bit globals, so all three are set here before the first pass.
    cursor_x = static_cast<std::int16_t>(c.start.x);
    cursor_y = static_cast<std::int16_t>(c.start.y);
    cursor_step = static_cast<std::int16_t>(c.start.step);
    for (const std::string& keys : c.passes) {
        hold_arrows(keys);
        move_cursor();
    }
    EXPECT_EQ((Position{cursor_x, cursor_y, cursor_step}), c.end);
}

// A pass moves by the current step and then raises it by one, up to 8: from y = 100 with step 7,
// three passes down give 7 + 8 + 8 = 23, so 123. Left and up move only from above 1, right only
// from below 320 and down only from below 200, which is why a full step can carry the cursor to
// -6, 327 or 207. The step grows even when the edge blocks the move: three passes left at x = 1
// raise it from 1 to 4, and the pass right then lands on 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorMotion,
    ::testing::Values(
        MotionCase{"right_edge_overshoots_by_7", {319, 100, 8}, {"R"}, {327, 100, 8}},
        MotionCase{"past_the_right_edge_right_does_nothing", {327, 100, 8}, {"R", "R"}, {327, 100, 8}},
        MotionCase{"past_the_right_edge_left_steps_back", {327, 100, 8}, {"L"}, {319, 100, 8}},
        MotionCase{"left_edge_overshoots_to_minus_6", {2, 100, 8}, {"L", "L"}, {-6, 100, 8}},
        MotionCase{"top_edge_overshoots_to_minus_6", {100, 2, 8}, {"U", "U"}, {100, -6, 8}},
        MotionCase{"bottom_edge_overshoots_by_7", {100, 199, 8}, {"D", "D"}, {100, 207, 8}},
        MotionCase{"held_against_an_edge_the_step_still_grows", {1, 50, 1}, {"L", "L", "L", "R"}, {5, 50, 5}},
        MotionCase{"step_stops_at_8", {100, 100, 7}, {"D", "D", "D"}, {100, 123, 8}},
        MotionCase{"a_pass_without_arrows_resets_the_step", {100, 100, 8}, {"", "R"}, {101, 100, 2}},
        MotionCase{
            "left_and_right_cancel_but_the_step_grows", {100, 100, 1}, {"LR", "LR", "LR"}, {100, 100, 4}},
        MotionCase{"left_and_right_at_the_left_bound_only_right_moves", {1, 100, 3}, {"LR"}, {4, 100, 4}},
        MotionCase{"diagonal_moves_both_with_one_step", {100, 100, 1}, {"RD", "RD"}, {103, 103, 3}},
        MotionCase{"up_and_left_from_the_start", {161, 134, 1}, {"UL", "UL", "UL"}, {155, 128, 4}}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

struct RowCase {
    int x, y, row;
};

// The row is read back from where show_position printed, as the screen shows it.
TEST_F(StatusLine, SitsOnRow2OnlyInTheBottomLeftPart) {
    // The cases sit on both sides of each limit: row 2 needs x below 200 and y above 170. So (199,
    // 171) gives 2, while (200, 180) and (199, 170) give 24. Positions past the screen's edges
    // follow the same rule.
    const std::vector<RowCase> cases = {
        {200, 180, 24}, {200, 1, 24}, {200, 207, 24}, {199, 171, 2},  {199, 170, 24}, {100, 170, 24},
        {-6, 207, 2},   {-6, 171, 2}, {161, 134, 24}, {327, 207, 24}, {1, 200, 2},    {199, -6, 24},
    };
    for (const RowCase& c : cases) {
        // A new host for each case starts with an empty event list, so the single text event
        // compared below belongs to this case.
        TestHost host;
        set_video_mode(MODE_13H);
        cursor_x = static_cast<std::int16_t>(c.x);
        cursor_y = static_cast<std::int16_t>(c.y);
        EXPECT_EQ(status_row(), c.row) << c.x << "," << c.y;
        show_position();
        // For the first case this is text 2 24 "X:200 Y:180": the row is the second number, after
        // a fixed 2.
        const std::string expected = "text 2 " + std::to_string(c.row) + " \"X:" + std::to_string(c.x) +
                                     " Y:" + std::to_string(c.y) + "\"";
        EXPECT_EQ(events_starting(host.events, "text"), std::vector<std::string>{expected});
    }
}

enum class Line { stretch, box };

// One status line: the selection and cursor before the print, the text it must show, and the box
// size it must leave behind. `line` picks which of the two functions prints.
struct LineCase {
    const char* name;
    Line line;
    Selection before;
    int x, y;
    const char* text;
    int box_w, box_h;  // after the print
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class StatusLines : public EditorState<::testing::TestWithParam<LineCase>> {};

TEST_P(StatusLines, PrintTheBoxAsItStands) {
    const LineCase& c = GetParam();
    TestHost host;
    set_video_mode(MODE_13H);
    selection = c.before;
    cursor_x = static_cast<std::int16_t>(c.x);
    cursor_y = static_cast<std::int16_t>(c.y);
    if (c.line == Line::stretch) {
        // Measures the box from the anchor to the cursor, both ends included, and stores it: 140 -
        // 100 + 1 = 41 across. A cursor left of or above the anchor gives zero or less, as 45 - 50
        // + 1 = -4. The first case starts with a 9x9 box to show that old sizes are replaced.
        show_stretch_status();
    } else {
        // Takes the cursor as the first corner and the stored size as it is: 10 + 5 - 1 = 14
        // across. A size of 0 puts X2 one before X1, and the size itself must not change.
        show_box_status();
    }
    const std::vector<std::string> texts = events_starting(host.events, "text");
    // Stops the test here on a wrong count, because texts[0] is read next.
    ASSERT_EQ(texts.size(), 1u);
    // Compares from the first quote on, leaving out the text's position, which the StatusLine test
    // covers.
    EXPECT_EQ(texts[0].substr(texts[0].find('"')), std::string("\"") + c.text + "\"");
    EXPECT_EQ(selection.box_w, c.box_w);
    EXPECT_EQ(selection.box_h, c.box_h);
}

// Selection: anchor_x, anchor_y, box_w, box_h, confirm_count, confirmed.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLines,
    ::testing::Values(
        LineCase{"stretch_on_the_anchor", Line::stretch, {100, 50, 9, 9, 0, 0}, 100, 50,
                 "X1:100 Y1:50 X2:100 Y2:50 (1,1)", 1, 1},
        LineCase{"stretch_right_and_down", Line::stretch, {100, 50, 0, 0, 0, 0}, 140, 80,
                 "X1:100 Y1:50 X2:140 Y2:80 (41,31)", 41, 31},
        LineCase{"stretch_left_and_above", Line::stretch, {100, 50, 0, 0, 0, 0}, 99, 45,
                 "X1:100 Y1:50 X2:99 Y2:45 (0,-4)", 0, -4},
        LineCase{"stretch_past_both_corners", Line::stretch, {-6, -6, 0, 0, 0, 0}, 327, 207,
                 "X1:-6 Y1:-6 X2:327 Y2:207 (334,214)", 334, 214},
        LineCase{"box_confirmed", Line::box, {1, 1, 5, 3, 4, 1}, 10, 20,
                 "X1:10 Y1:20 X2:14 Y2:22 (5,3)", 5, 3},
        LineCase{"box_of_no_size_keeps_its_values", Line::box, {1, 1, 0, -4, 4, 1}, 10, 20,
                 "X1:10 Y1:20 X2:9 Y2:15 (0,-4)", 0, -4}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });
// clang-format on

TEST(Crosshair, IsAWhiteDotWithFourBlueArms) {
    // Draws the crosshair as text, one line a row, so that a mismatch can be read as a picture.
    // The expected drawing fixes the size at 7x7, with the dot at row 3, column 3, and a gap of
    // one pixel before each arm.
    std::string rows;
    for (int r = 0; r < CROSSHAIR_SIZE; ++r) {
        for (int c = 0; c < CROSSHAIR_SIZE; ++c) {
            const std::uint8_t v = crosshair[r * CROSSHAIR_SIZE + c];
            // Any other colour becomes '?', which the expected drawing does not contain, so it
            // fails the comparison.
            rows += v == 0 ? '.' : v == 1 ? 'b' : v == 15 ? 'W' : '?';
        }
        rows += '\n';
    }
    EXPECT_EQ(rows, "...b...\n...b...\n.......\nbb.W.bb\n.......\n...b...\n...b...\n");
}
}  // namespace
