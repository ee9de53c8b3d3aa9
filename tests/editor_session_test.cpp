// The editor end to end: loading, stretching, confirming, moving and saving boxes
// through the real binary, checked against the saved bytes, the trace and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "formats/pcx_writer.h"
#include "formats/sprite_writer.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/test_host.h"

namespace {
constexpr int W = 320;
constexpr int H = 200;

// Holds the keys (joined with +) down for `frames` frames, then lets them go.
std::string hold(const std::string& keys, int frames) {
    std::string s;
    // "Right+Down" gives "down Right" with b at 5, then a = 6 and "down Down". For the last key
    // find returns npos, and substr cuts the overlong length to what is left.
    for (std::size_t a = 0; a < keys.size();) {
        const std::size_t b = keys.find('+', a);
        s += "down " + keys.substr(a, b - a) + "\n";
        a = b == std::string::npos ? keys.size() : b + 1;
    }
    s += "wait " + std::to_string(frames) + " frames\n";
    // A second pass over the same names, so that all the keys are down together for the whole wait
    // and a diagonal move stays diagonal.
    for (std::size_t a = 0; a < keys.size();) {
        const std::size_t b = keys.find('+', a);
        s += "up " + keys.substr(a, b - a) + "\n";
        a = b == std::string::npos ? keys.size() : b + 1;
    }
    // The two frames with the keys up keep the next step of the script from running into this one.
    return s + "wait 2 frames\n";
}

std::string tap(const std::string& key) { return "tap " + key + "\nwait 2 frames\n"; }
// The doubled backslash puts the two characters \n into the script, where they stand for Enter in
// the typed text; the real newline after them ends the script's own line. load() starts from point
// mode, where L opens the prompt.
std::string load(const std::string& typed) { return "tap L\nwait 100\ntype " + typed + "\\n\nwait 100\n"; }
// S held on a confirmed box enters save mode; a tap saves again inside it.
std::string save_held(const std::string& typed) {
    // S goes up before the name is typed, so it is no longer held while the prompt reads. The long
    // wait at the end gives the preview and its message time to pass before the next key.
    return "down S\nwait 100\nup S\ntype " + typed + "\\n\nwait 1000\n";
}
std::string save_tap(const std::string& typed) {
    return "tap S\nwait 100\ntype " + typed + "\\n\nwait 1000\n";
}
std::string esc() { return "down Esc\nwait 3 frames\nup Esc\nwait 2 frames\n"; }

// These are whole trace events compared for equality, so the position, the quotes and the space
// before the closing quote all count.
const std::string SAVE_PROMPT = "text 7 12 \"File to save : \"";
const std::string LOAD_PROMPT = "text 10 12 \"File to read : \"";
const std::string SAVED = "text 6 24 \"Save successful~! UHAHAHA...\"";

// A picture whose every pixel differs from its neighbours and is never 0, so a
// shifted or mis-cropped byte shows, and colour 0 stands only for off the picture.
struct Picture {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> rgb;
    Picture() : pixels(W * H), rgb(768) {
        for (int y = 0; y < H; ++y) {
            // The values run from 1 to 255. The first pixel is 1 + 3 = 4, its right neighbour 11
            // and the one below it 17.
            for (int x = 0; x < W; ++x) pixels[y * W + x] = static_cast<std::uint8_t>(1 + (x * 7 + y * 13 + 3) % 255);
        }
        for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 5 + 40) & 0xFF);
    }
    void write(const ScratchDir& dir, const std::string& name) const {
        dir.write(name, art::pcx_file(W, H, pixels.data(), rgb.data()));
    }
};

// What a status line said: "X1:%d Y1:%d X2:%d Y2:%d (%d,%d)" or "X:%d Y:%d".
struct Box {
    // The corners count from 1 and both belong to the box, so w = x2 - x1 + 1. A stretch to the
    // left of or above the anchor makes w or h zero or negative, and the tests keep such values as
    // they are.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, h = 0;
};

std::string text_of(const std::string& event) {
    const std::size_t quote = event.find('"');
    // The end is counted from the back, so the last character is taken to be the closing quote.
    // For text 1 2 "X:5" the quote is at 9 and the size is 14, and 14 - 9 - 2 = 3 characters
    // remain: X:5.
    return quote == std::string::npos ? std::string() : event.substr(quote + 1, event.size() - quote - 2);
}

std::optional<Box> box_in(const std::string& event) {
    Box b;
    if (event.rfind("text ", 0) != 0) return std::nullopt;
    // All six numbers must be read; a point-mode line stops at its first literal, because X: is
    // not X1:. %d takes the negative numbers of a box that is over an edge.
    if (std::sscanf(text_of(event).c_str(), "X1:%d Y1:%d X2:%d Y2:%d (%d,%d)", &b.x1, &b.y1, &b.x2, &b.y2,
                    &b.w, &b.h) != 6) {
        return std::nullopt;
    }
    return b;
}

std::optional<std::pair<int, int>> position_in(const std::string& event) {
    int x = 0, y = 0;
    if (event.rfind("text ", 0) != 0) return std::nullopt;
    const std::string t = text_of(event);
    // Together with box_in this sorts the status lines: no line can start with both X: and X1:, so
    // at most one of the two readers accepts it.
    if (t.rfind("X:", 0) != 0 || std::sscanf(t.c_str(), "X:%d Y:%d", &x, &y) != 2) return std::nullopt;
    return std::make_pair(x, y);
}

// The box each save prompt came over: the last box status line printed before it.
std::vector<Box> boxes_at_save_prompts(const std::vector<std::string>& events) {
    std::vector<Box> out;
    std::optional<Box> last;
    for (const std::string& e : events) {
        // last is kept after a prompt, so a second save with no new status line in between counts
        // as the same box.
        if (auto b = box_in(e)) last = b;
        if (e == SAVE_PROMPT) {
            // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A
            // prompt without a box adds an empty one, so the result still has one entry for each
            // prompt.
            EXPECT_TRUE(last.has_value());
            out.push_back(last.value_or(Box{}));
        }
    }
    return out;
}

std::size_t count(const std::vector<std::string>& events, const std::string& event) {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

// The sprite file a save of `box` should write: the two header words, then the
// picture's pixels under the box, colour 0 where the box is off the picture.
std::vector<std::uint8_t> expected_file(const std::vector<std::uint8_t>& pixels, const Box& box) {
    std::vector<std::uint8_t> out = art::sprite_header(box.w, box.h);
    // A box with no width or height is saved as its header alone, with the sizes as the status
    // line gave them.
    if (box.w < 1 || box.h < 1) return out;
    // From the editor's count, which starts at 1, to array rows, which start at 0: y1 = 5 and h =
    // 3 give rows 4, 5 and 6.
    for (int r = box.y1 - 1; r <= box.y1 + box.h - 2; ++r) {
        for (int c = box.x1 - 1; c <= box.x1 + box.w - 2; ++c) {
            // A place off the picture still gets its byte, so the file is as long as w * h says
            // wherever the box lies. The test also keeps the array index in range.
            const bool on = r >= 0 && r < H && c >= 0 && c < W;
            out.push_back(on ? pixels[static_cast<std::size_t>(r * W + c)] : 0);
        }
    }
    return out;
}

// A macro, so that gtest reports the line of the test that failed and not a line in a helper.
#define EXPECT_BYTES_EQ(got, want) EXPECT_TRUE(bytes_match((got), (want)))

// The farewell is checked as well as the status, so a run passes when the editor came to its
// normal end.
void expect_clean_exit(const RunResult& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Thanks for using!!"), std::string::npos);
}

TEST(EditorSession, LoadStretchConfirmMoveAndSaveTwice) {
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    // The script in the editor's terms: move to a start, Space sets the anchor, Right and Down
    // stretch, Space confirms, Right moves the box, S held saves it and enters save mode, Down
    // moves it again, and a tapped S saves a second time. The first save is spelled out instead of
    // using save_held so that the shot falls 200 into its wait of 1000, while the preview is on
    // the screen.
    const std::string script =
        SKIP_TITLE + load("pic.pcx") + hold("Left", 6) + hold("Up", 5) + tap("Space") + hold("Right", 6) +
        hold("Down", 5) + tap("Space") + hold("Right", 4) +
        "down S\nwait 100\nup S\ntype cut1.spr\\n\nwait 200\nshot preview.png\nwait 800\n" + hold("Down", 6) +
        save_tap("cut2.spr") + esc() + QUIT;
    const RunResult run = run_kelmosa(dir, script);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    EXPECT_EQ(count(events, "open pic.pcx ok"), 1u);
    const std::vector<Box> boxes = boxes_at_save_prompts(events);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_GT(boxes[0].w, 1);
    EXPECT_GT(boxes[0].h, 1);
    EXPECT_NE(boxes[0].y1, boxes[1].y1);  // the second save is from elsewhere
    EXPECT_BYTES_EQ(dir.read("cut1.spr"), expected_file(picture.pixels, boxes[0]));
    EXPECT_BYTES_EQ(dir.read("cut2.spr"), expected_file(picture.pixels, boxes[1]));
    // One high tone for each successful save; 1000 is the tone of a failed one.
    EXPECT_EQ(count(events, "tone 2000"), 2u);
    EXPECT_EQ(count(events, "tone 1000"), 0u);
    EXPECT_EQ(count(events, SAVED), 2u);

    // The preview: the cut-out alone at its place on colour 0, the message below it.
    const std::vector<std::uint8_t> shot = read_shot_indices(dir.file("preview.png"));
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(W * H));
    const Box& b = boxes[0];
    // Mismatches are counted and checked once, since an EXPECT for each pixel could print up to
    // 64000 failures.
    int wrong = 0;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            const bool in_box = c >= b.x1 - 1 && c <= b.x1 + b.w - 2 && r >= b.y1 - 1 && r <= b.y1 + b.h - 2;
            // The message is on text row 24, and text rows are 8 pixels high: (24 - 1) * 8 = 184,
            // so it covers pixel rows 184 to 191. Pixels of the box in those rows are still
            // compared.
            if (!in_box && r >= 184 && r < 192) continue;  // the message's row
            const std::uint8_t want = in_box ? picture.pixels[static_cast<std::size_t>(r * W + c)] : 0;
            if (shot[static_cast<std::size_t>(r * W + c)] != want) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct GeometryCase {
    const char* name;
    std::string moves;  // from the start position to a saved box
    // Tells whether the moves led to the kind of box the case is named for. Without it a change in
    // cursor speed could leave the box inside the picture, and the case would pass without
    // touching its edge.
    bool (*fits)(const Box&);
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

class BoxGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Two corners are enough for odd sizes as well: x2 = x1 - 1 is a width of 0. The = keeps the
// numbers in the same argument, even when the first of them is negative.
std::string box_argument(const Box& b) {
    return "--box=" + std::to_string(b.x1) + "," + std::to_string(b.y1) + "," + std::to_string(b.x2) + "," +
           std::to_string(b.y2);
}

// kelmosa-cut's --box takes the status line's four numbers, and must give the bytes
// the editor saved for that box wherever the box lies.
TEST_P(BoxGeometry, SavesWhatTheStatusLineShowsAndTheCutterCutsTheSame) {
    const GeometryCase& c = GetParam();
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    const RunResult run =
        run_kelmosa(dir, SKIP_TITLE + load("pic.pcx") + c.moves + save_held("box.spr") + esc() + QUIT);
    expect_clean_exit(run);
    const std::vector<Box> boxes = boxes_at_save_prompts(run.events());
    ASSERT_EQ(boxes.size(), 1u);
    const Box& b = boxes[0];
    EXPECT_TRUE(c.fits(b)) << "box at " << b.x1 << "," << b.y1 << " size (" << b.w << "," << b.h << ")";
    // This holds with no clamping: a one-by-one box has x2 = x1, a width of 0 gives x2 = x1 - 1,
    // and a height of -4 gives y2 = y1 - 5.
    EXPECT_EQ(b.x2, b.x1 + b.w - 1);
    EXPECT_EQ(b.y2, b.y1 + b.h - 1);
    EXPECT_BYTES_EQ(dir.read("box.spr"), expected_file(picture.pixels, b));
    EXPECT_EQ(count(run.events(), SAVED), 1u);
    const RunResult cut = run_cutter(dir, {"cut", "pic.pcx", box_argument(b), "-o", "cutter.spr"});
    EXPECT_EQ(cut.status, 0) << cut.err;
    // A box over the edge, or one with no pixels at all, is not worth even a warning to the
    // cutter.
    EXPECT_EQ(cut.err, "");
    EXPECT_BYTES_EQ(dir.read("cutter.spr"), dir.read("box.spr"));
}

// A hold of 40 frames runs the cursor to its stop a little past an edge. Where 6 frames back
// follow, the anchor is on the picture again and the stretch crosses the edge; where they do not,
// the anchor itself is outside. over_every_edge starts beyond the top left and needs 70 frames to
// cross the whole screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxGeometry,
    ::testing::Values(GeometryCase{"inside", tap("Space") + hold("Right+Down", 5) + tap("Space"),
                                   [](const Box& b) { return b.x1 > 1 && b.y1 > 1 && b.x2 < 320 && b.y2 < 200; }},
                      GeometryCase{"one_by_one_is_a_5_byte_file", tap("Space") + tap("Space"),
                                   [](const Box& b) { return b.w == 1 && b.h == 1; }},
                      GeometryCase{"above_the_anchor_only",
                                   tap("Space") + hold("Right", 3) + hold("Up", 4) + tap("Space"),
                                   [](const Box& b) { return b.w > 1 && b.h < 0; }},
                      GeometryCase{"over_the_left_edge",
                                   hold("Left", 40) + tap("Space") + hold("Right+Down", 4) + tap("Space"),
                                   [](const Box& b) { return b.x1 < 1 && b.y1 > 1 && b.y2 < 200; }},
                      GeometryCase{"over_the_top_edge",
                                   hold("Up", 40) + tap("Space") + hold("Right+Down", 4) + tap("Space"),
                                   [](const Box& b) { return b.y1 < 1 && b.x1 > 1 && b.x2 < 320; }},
                      GeometryCase{"over_the_right_edge",
                                   hold("Right", 40) + hold("Left", 6) + tap("Space") + hold("Right", 40) +
                                       hold("Down", 3) + tap("Space"),
                                   [](const Box& b) { return b.x2 > 320 && b.y1 > 1 && b.y2 < 200; }},
                      GeometryCase{"over_the_bottom_edge",
                                   hold("Down", 40) + hold("Up", 6) + tap("Space") + hold("Down", 40) +
                                       hold("Right", 3) + tap("Space"),
                                   [](const Box& b) { return b.y2 > 200 && b.x1 > 1 && b.x2 < 320; }},
                      GeometryCase{"over_the_top_right_corner",
                                   hold("Right+Up", 40) + hold("Left", 6) + tap("Space") + hold("Right", 40) +
                                       hold("Down", 3) + tap("Space"),
                                   [](const Box& b) { return b.y1 < 1 && b.x2 > 320; }},
                      GeometryCase{"over_the_bottom_left_corner",
                                   hold("Left+Down", 40) + hold("Up", 6) + tap("Space") + hold("Down", 40) +
                                       hold("Right", 3) + tap("Space"),
                                   [](const Box& b) { return b.x1 < 1 && b.y2 > 200; }},
                      GeometryCase{"over_every_edge",
                                   hold("Left+Up", 40) + tap("Space") + hold("Right+Down", 70) + tap("Space"),
                                   [](const Box& b) { return b.x1 < 1 && b.y1 < 1 && b.x2 > 320 && b.y2 > 200; }},
                      GeometryCase{"left_of_and_above_the_anchor_is_its_header_only",
                                   tap("Space") + hold("Left", 1) + hold("Up", 1) + hold("Up", 2) +
                                       hold("Up", 1) + tap("Space"),
                                   [](const Box& b) { return b.w == 0 && b.h == -4; }},
                      GeometryCase{"left_of_the_anchor_only",
                                   tap("Space") + hold("Down", 3) + hold("Left", 4) + tap("Space"),
                                   [](const Box& b) { return b.w < 0 && b.h > 1; }},
                      GeometryCase{"over_the_top_left_edges",
                                   hold("Left+Up", 40) + tap("Space") + hold("Right+Down", 4) + tap("Space"),
                                   [](const Box& b) { return b.x1 < 1 && b.y1 < 1 && b.x2 > 1 && b.y2 > 1; }},
                      GeometryCase{"over_the_bottom_right_edges",
                                   hold("Right+Down", 40) + hold("Left+Up", 6) + tap("Space") +
                                       hold("Right+Down", 40) + tap("Space"),
                                   [](const Box& b) {
                                       // The near corner must be on the picture: a box that began
                                       // past it would compare nothing but colour 0.
                                       return b.x1 <= 320 && b.y1 <= 200 && b.x2 > 320 && b.y2 > 200;
                                   }}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// The first point-mode position printed after the last box status line.
std::pair<std::optional<Box>, std::optional<std::pair<int, int>>> last_box_then_position(
    const std::vector<std::string>& events) {
    std::optional<Box> box;
    std::optional<std::pair<int, int>> position;
    for (const std::string& e : events) {
        // A new box line throws away the position found so far, so the pair belongs to the last
        // box of the run. After it the first position is kept and later ones are passed over,
        // because the cursor may move on.
        if (auto b = box_in(e)) {
            box = b;
            position.reset();
        } else if (auto p = position_in(e); p && !position) {
            position = p;
        }
    }
    return {box, position};
}

// The anchor of the last box mode: its first line, a stretch line, has the anchor
// as X1 and Y1 and follows point mode's prints.
std::optional<std::pair<int, int>> last_anchor(const std::vector<std::string>& events) {
    std::optional<std::pair<int, int>> anchor;
    // Starts true, so a box line counts as a first line even if no position was printed before it.
    bool in_point_mode = true;
    for (const std::string& e : events) {
        if (position_in(e)) {
            in_point_mode = true;
        } else if (auto b = box_in(e)) {
            // The flag lets through just the first box line after a position. Later lines of the
            // same box mode will not do: once the box is confirmed and moved, their X1 and Y1 are
            // its new corner and no longer the anchor.
            if (in_point_mode) anchor = std::make_pair(b->x1, b->y1);
            in_point_mode = false;
        }
    }
    return anchor;
}

TEST(BoxEsc, InBoxModePutsTheCursorBackOnTheAnchor) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, SKIP_TITLE + hold("Left", 4) + tap("Space") + hold("Right", 5) +
                                               tap("Space") + hold("Down", 6) + esc() + QUIT);
    expect_clean_exit(run);
    const auto anchor = last_anchor(run.events());
    const auto [box, position] = last_box_then_position(run.events());
    ASSERT_TRUE(anchor && box && position);
    // The proof that the box left its anchor. If the two were still in one place, the check below
    // could not tell the anchor from the box's corner.
    EXPECT_NE(box->y1, anchor->second);  // the box had moved away
    EXPECT_EQ(*position, *anchor);
}

TEST(BoxEsc, InSaveModeLeavesTheCursorOnTheBoxsCorner) {
    ScratchDir dir;
    const RunResult run =
        run_kelmosa(dir, SKIP_TITLE + hold("Left", 4) + tap("Space") + hold("Right", 5) + tap("Space") +
                             save_held("a.spr") + hold("Down", 6) + esc() + QUIT);
    expect_clean_exit(run);
    const auto anchor = last_anchor(run.events());
    const auto [box, position] = last_box_then_position(run.events());
    ASSERT_TRUE(anchor && box && position);
    EXPECT_NE(box->y1, anchor->second);
    // The same moves as in the test before, with a save added: after that, Esc leaves the cursor
    // with the box and does not take it back to the anchor.
    EXPECT_EQ(*position, std::make_pair(box->x1, box->y1));
}

TEST(BoxLatches, AnLPressedInBoxModeOpensTheLoadPromptAsItEnds) {
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    // the L is pressed while stretching, and only the Esc follows it
    const RunResult run = run_kelmosa(dir, SKIP_TITLE + tap("Space") + hold("Right", 3) + tap("L") + esc() +
                                               "wait 100\ntype pic.pcx\\n\nwait 100\n" + QUIT);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    // The script never presses L again after Esc, so this one prompt comes from the press made
    // during the stretch, kept until box mode was over.
    EXPECT_EQ(count(events, LOAD_PROMPT), 1u);
    EXPECT_EQ(count(events, "open pic.pcx ok"), 1u);
}

TEST(BoxLatches, SInTheStretchPhaseDoesNothingAndSHeldAtTheConfirmSavesTheBoxWhereItWasStretched) {
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    // S is held twice. The first hold is during the stretch and must open no prompt; the second is
    // already down when Space confirms, so the save begins before the box can be moved.
    const RunResult run = run_kelmosa(
        dir, SKIP_TITLE + load("pic.pcx") + tap("Space") + hold("Right+Down", 5) + hold("S", 3) +
                 "down S\ntap Space\nwait 100\nup S\ntype s.spr\\n\nwait 1000\n" + esc() + QUIT);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    const auto anchor = last_anchor(events);
    const std::vector<Box> boxes = boxes_at_save_prompts(events);
    ASSERT_TRUE(anchor);
    // One prompt for two holds of S: the one in the stretch phase was ignored.
    ASSERT_EQ(boxes.size(), 1u);
    // The saved corner is still the anchor, so no move came between the confirm and the save.
    EXPECT_EQ(std::make_pair(boxes[0].x1, boxes[0].y1), *anchor);
    EXPECT_BYTES_EQ(dir.read("s.spr"), expected_file(picture.pixels, boxes[0]));
}

// Box mode prints its status line before its frame copy, so the display shows it over
// the pass before; save mode prints after. The two show where a mode begins and ends: box
// mode's first line follows point mode's last print, save mode's last line precedes
// point mode's first.
TEST(StatusLineOrder, BoxModePrintsBeforeItsFrameAndSaveModeAfter) {
    ScratchDir dir;
    const RunResult run =
        run_kelmosa(dir, SKIP_TITLE + tap("Space") + hold("Right", 3) + tap("Space") + hold("Down", 3) +
                             save_held("o.spr") + hold("Down", 3) + esc() + QUIT);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    auto first = std::find_if(events.begin(), events.end(),
                              [](const std::string& e) { return box_in(e).has_value(); });
    // A reverse iterator, so the signs turn round below: last[1] is the event before the line and
    // last[-1] the one after it.
    auto last = std::find_if(events.rbegin(), events.rend(),
                             [](const std::string& e) { return box_in(e).has_value(); });
    // Both neighbours of both lines must exist before they are indexed; an ASSERT, because reading
    // past either end of the list is undefined.
    ASSERT_TRUE(first != events.begin() && first + 1 != events.end());
    ASSERT_TRUE(last != events.rbegin() && last + 1 != events.rend());
    EXPECT_TRUE(position_in(first[-1])) << "before box mode's first line: " << first[-1];
    EXPECT_EQ(first[1].rfind("frame ", 0), 0u) << "after box mode's first line: " << first[1];
    EXPECT_EQ(last[1].rfind("frame ", 0), 0u) << "before save mode's last line: " << last[1];
    EXPECT_TRUE(position_in(last[-1])) << "after save mode's last line: " << last[-1];
    EXPECT_NE(std::find(events.begin(), events.end(), SAVED), events.end());
}

TEST(CursorAcceleration, HoldingRightSpeedsUpToEightPixelsAPassAndStopsPastTheEdge) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, SKIP_TITLE + hold("Right", 40) + QUIT);
    expect_clean_exit(run);
    std::vector<int> xs;
    for (const std::string& e : run.events()) {
        if (auto p = position_in(e)) {
            // Right alone must leave the row as it was.
            EXPECT_EQ(p->second, 134);
            // Repeats are dropped because the same position can be printed again, as when the
            // cursor has reached its stop. What is left is one entry for each move.
            if (xs.empty() || xs.back() != p->first) xs.push_back(p->first);
        }
    }
    // The steps between these are 1, 2, 3 and so on up to 8, reached from 189 to 197, and 8 from
    // there on. The last step is a full one too, from 317 to 325, five columns past the picture,
    // and no further move follows.
    EXPECT_EQ(xs, (std::vector<int>{161, 162, 164, 167, 171, 176, 182, 189, 197, 205, 213, 221, 229,
                                    237, 245, 253, 261, 269, 277, 285, 293, 301, 309, 317, 325}));
}

struct FailedSaveCase {
    const char* name;
    const char* typed;
    const char* create_event;
};

void PrintTo(const FailedSaveCase& c, std::ostream* out) { *out << c.name; }

class FailedSave : public ::testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSave, SoundsTheLowToneAndShowsNoSuccess) {
    const FailedSaveCase& c = GetParam();
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    const RunResult run =
        run_kelmosa(dir, SKIP_TITLE + load("pic.pcx") + tap("Space") + hold("Right+Down", 5) +
                             tap("Space") + save_held(c.typed) + esc() + QUIT);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    // Tells the two failures apart: in one the file is never made, in the other it is made and the
    // writing fails, which must end in the same low tone.
    EXPECT_EQ(count(events, c.create_event), 1u);
    EXPECT_EQ(count(events, "tone 1000"), 1u);
    EXPECT_EQ(count(events, "tone 2000"), 0u);
    EXPECT_EQ(count(events, SAVED), 0u);
    // no counted wait: the plain picture returns at the next refresh after the tone
    const auto off = std::find_if(run.trace.begin(), run.trace.end(), [](const std::string& l) {
        return l.find(" tone off") != std::string::npos;
    });
    ASSERT_NE(off, run.trace.end());
    const auto frame = std::find_if(
        off, run.trace.end(), [](const std::string& l) { return l.find(" frame ") != std::string::npos; });
    ASSERT_NE(frame, run.trace.end());
    // stol reads the time at the start of a trace line and stops at the space after it.
    EXPECT_LT(std::stol(*frame) - std::stol(*off), 30);
}

// /dev/full is a Linux device that opens like a file and refuses what is written with "no space
// left". So its create event says ok, and the editor can learn of the failure only later.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSave,
    ::testing::Values(FailedSaveCase{"cannot_be_created", "nodir/x.spr", "create nodir/x.spr failed"},
                      FailedSaveCase{"cannot_be_written", "/dev/full", "create /dev/full ok"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return info.param.name; });

TEST(SavePrompt, TheRestOfALineNamesTheNextSaveAndBlankLinesAreSkipped) {
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    // one line names the picture and the first save; the second save's name comes after two blank lines
    const std::string script =
        SKIP_TITLE + load("pic.pcx one.spr") + tap("Space") + hold("Right+Down", 4) + tap("Space") +
        "down S\nwait 100\nup S\nwait 1000\n" + hold("Right", 5) +
        "tap S\nwait 100\ntype \\n\nwait 100\ntype    \\n\nwait 100\ntype two.spr\\n\nwait 1000\n" + esc() +
        QUIT;
    // Nothing is typed for the first save: "one.spr" is still waiting on the line that named the
    // picture. The second prompt has to read past an empty line and one of spaces to get its name.
    const RunResult run = run_kelmosa(dir, script);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    // Three words for three names: the blank lines leave no word event, not even an empty one.
    EXPECT_EQ(events_starting(events, "word"),
              (std::vector<std::string>{"word \"pic.pcx\"", "word \"one.spr\"", "word \"two.spr\""}));
    // the first save took its word without waiting for typing
    const auto prompt = std::find_if(run.trace.begin(), run.trace.end(), [](const std::string& l) {
        return l.find(SAVE_PROMPT) != std::string::npos;
    });
    // Both searches stop at their first match, so the prompt found above is the first save's, the
    // one this word answers.
    const auto word = std::find_if(run.trace.begin(), run.trace.end(), [](const std::string& l) {
        return l.find("word \"one.spr\"") != std::string::npos;
    });
    ASSERT_NE(prompt, run.trace.end());
    ASSERT_NE(word, run.trace.end());
    // Equal times mean that the clock did not move between the prompt and its answer.
    EXPECT_EQ(std::stol(*word), std::stol(*prompt));
    const std::vector<Box> boxes = boxes_at_save_prompts(events);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_BYTES_EQ(dir.read("one.spr"), expected_file(picture.pixels, boxes[0]));
    EXPECT_BYTES_EQ(dir.read("two.spr"), expected_file(picture.pixels, boxes[1]));
}

TEST(LoadPrompt, AFailedLoadKeepsThePictureAndItsColours) {
    ScratchDir dir;
    const Picture picture;
    picture.write(dir, "pic.pcx");
    const RunResult run = run_kelmosa(dir, SKIP_TITLE + load("pic.pcx") + "shot before.png\n" +
                                               load("missing.pcx") + "shot after.png\n" + QUIT);
    expect_clean_exit(run);
    const std::vector<std::string> events = run.events();
    const auto missing = std::find(events.begin(), events.end(), "open missing.pcx missing");
    ASSERT_NE(missing, events.end());
    // Counted from the failed open onwards, because the good load before it may set the palette.
    EXPECT_EQ(std::count(missing, events.end(), "palette"), 0);
    EXPECT_EQ(dir.read("before.png"), dir.read("after.png"));  // the same indices and colours
    const std::vector<std::uint8_t> shot = read_shot_indices(dir.file("after.png"));
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(W * H));
    // Two blank screens would be equal as well, so one pixel is checked against the picture: at
    // 10,10 it is 1 + (70 + 130 + 3) % 255 = 204.
    EXPECT_EQ(shot[10 * W + 10], picture.pixels[10 * W + 10]);
}
}  // namespace

// A picture larger than the frame: the editor sees its top-left 320x200 and 0 past
// it, and so does the cutter with --frame; without, it reads the picture whole.
TEST(CutterMatchesTheEditor, WithFrameOnAPictureLargerThanTheScreen) {
    ScratchDir dir;
    // 16 columns and 8 rows more than the screen shows, so a box over the right and bottom edges
    // of the frame still has picture under it.
    std::vector<std::uint8_t> pixels(336 * 208);
    // The values run from 1 to 251, so a 0 in a saved file can only stand for a place outside the
    // frame.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(1 + i % 251);
    dir.write("big.pcx", art::pcx_file(336, 208, pixels.data(), Picture().rgb.data()));
    // Past the bottom right corner, a little way back to set the anchor, then out again: the box
    // lies partly in the frame and partly over its edges.
    const RunResult run = run_kelmosa(dir, SKIP_TITLE + load("big.pcx") + hold("Right+Down", 40) +
                                               hold("Left+Up", 6) + tap("Space") + hold("Right+Down", 40) +
                                               tap("Space") + save_held("editor.spr") + esc() + QUIT);
    expect_clean_exit(run);
    const std::vector<Box> boxes = boxes_at_save_prompts(run.events());
    ASSERT_EQ(boxes.size(), 1u);
    // Both cuts take the box the editor printed and differ in --frame alone, so the flag accounts
    // for any difference between their files.
    const RunResult framed = run_cutter(dir, {"cut", "big.pcx", "--frame", box_argument(boxes[0]), "-o", "f.spr"});
    const RunResult whole = run_cutter(dir, {"cut", "big.pcx", box_argument(boxes[0]), "-o", "w.spr"});
    EXPECT_EQ(framed.status, 0) << framed.err;
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_BYTES_EQ(dir.read("f.spr"), dir.read("editor.spr"));
    // the picture goes on past column 320 and row 200, where the frame is 0
    EXPECT_NE(dir.read("w.spr"), dir.read("editor.spr"));
}
