// The title: its cycles and their timing, the keys that end it, the F1 help, and the
// sprite it leaves stamped into the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/lifecycle.h"
#include "app/title.h"
#include "app/wait_counter.h"
#include "formats/pcx_writer.h"
#include "formats/sprite_writer.h"
#include "app/sprite_slots.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/png_reader.h"
#include "support/program_state.h"
#include "support/run_binary.h"
#include "support/test_host.h"

namespace {
constexpr int LEFT_X = 110;
constexpr int RIGHT_X = 160;
constexpr int SPRITE_Y = 140;

constexpr std::int32_t BRIEF = 15000;
constexpr std::int32_t LONG = 102000;
constexpr std::int32_t CLOSING = 720000;
constexpr int FRAMES_PER_CYCLE = 5;
constexpr MachineTime REFRESH_PERIOD = SECOND / REFRESH_HZ + 1;

// The seven title sprites: 2x2, slot s all in colour 20 + s, so the screen tells which
// slot stands where. The picture behind them is colour 5 unless a test loads one.
const char* const TITLE_SPRITE_FILES[SPRITE_SLOTS] = {"dog1.spr",   "dog2.spr", "wal.spr", "press.spr",
                                                      "hungry.spr", "made.spr", "zzz.spr"};
constexpr std::uint8_t SPRITE_COLOUR_BASE = 20;
constexpr std::uint8_t BACKGROUND = 5;

std::vector<std::uint8_t> tap(std::uint8_t code) { return {code, static_cast<std::uint8_t>(code | 0x80)}; }

// The slot whose colour stands at (x, y), or -1 for anything else.
int slot_at(const std::uint8_t* frame, int x, int y) {
    const int colour = frame[y * FRAME_WIDTH + x];
    return colour >= SPRITE_COLOUR_BASE && colour < SPRITE_COLOUR_BASE + SPRITE_SLOTS
               ? colour - SPRITE_COLOUR_BASE
               : -1;
}

std::vector<std::uint8_t> title_picture_pcx(const std::vector<std::uint8_t>& pixels,
                                            const std::vector<std::uint8_t>& colours) {
    return art::pcx_file(FRAME_WIDTH, FRAME_HEIGHT, pixels.data(), colours.data());
}

// A picture of bands that never uses colour 0 nor the sprites' colours.
std::vector<std::uint8_t> banded_picture() {
    std::vector<std::uint8_t> pixels(FRAME_BYTES);
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            pixels[y * FRAME_WIDTH + x] =
                static_cast<std::uint8_t>(40 + (x / 16 + y / 10) % 7 + (x % 3 == 0 ? 200 : 0));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> ramp_colours() {
    std::vector<std::uint8_t> colours(768);
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<std::uint8_t>((i * 7) & 0xFF);
    return colours;
}

void write_title_sprites(const ScratchDir& dir, const std::vector<int>& missing = {}) {
    for (int slot = 0; slot < SPRITE_SLOTS; ++slot) {
        if (std::find(missing.begin(), missing.end(), slot) != missing.end()) continue;
        const std::vector<std::uint8_t> pixels(4, static_cast<std::uint8_t>(SPRITE_COLOUR_BASE + slot));
        dir.write(TITLE_SPRITE_FILES[slot], art::sprite_file(2, 2, pixels.data()));
    }
}

// What stood on the screen when a frame was presented.
struct FrameSeen {
    MachineTime at;
    int dog;              // the slot at the left position
    int right;            // the slot at the right position
    std::int32_t counts;  // wait_counter then: the length of the wait just ended
    std::int16_t title_frame;
};

struct TextSeen {
    MachineTime at;
    std::string event;
};

struct Snapshot {
    MachineTime at;
    std::vector<std::uint8_t> screen;
    std::vector<std::uint8_t> work;
    std::vector<std::uint8_t> picture;
};

// Stands between the machine and a TestHost: samples the screen at every frame,
// posts keys at chosen frames, and takes snapshots at chosen times.
class TitleWatch final : public Host {
public:
    explicit TitleWatch(TestHost& inner) : inner_(inner) { machine_attach(this); }
    ~TitleWatch() override { machine_attach(&inner_); }

    // Bytes to post `delay` after the given frame (counting from 1) is presented.
    void post_after_frame(int frame, std::vector<std::uint8_t> bytes, MachineTime delay = 0) {
        planned_.emplace(frame, std::make_pair(delay, std::move(bytes)));
    }
    void snapshot_after_frame(int frame, MachineTime delay) { planned_snapshots_.emplace(frame, delay); }

    MachineTime next_deadline() override {
        MachineTime next = inner_.next_deadline();
        if (!snapshot_times_.empty()) next = std::min(next, *snapshot_times_.begin());
        return next;
    }
    void poll(MachineTime now) override {
        while (!snapshot_times_.empty() && *snapshot_times_.begin() <= now) {
            snapshot_times_.erase(snapshot_times_.begin());
            snapshots.push_back({now,
                                 {screen, screen + FRAME_BYTES},
                                 {work_buffer, work_buffer + FRAME_BYTES},
                                 {picture_buffer, picture_buffer + FRAME_BYTES}});
        }
        inner_.poll(now);
    }
    void refresh(MachineTime now) override { inner_.refresh(now); }
    void video_mode_changed(int mode) override { inner_.video_mode_changed(mode); }
    void trace(MachineTime now, std::string_view event) override {
        inner_.trace(now, event);
        if (event.rfind("text ", 0) == 0) texts.push_back({now, std::string(event)});
        if (event.rfind("frame ", 0) != 0) return;
        frames.push_back({now, slot_at(screen, LEFT_X, SPRITE_Y), slot_at(screen, RIGHT_X, SPRITE_Y),
                          wait_counter, title_frame});
        const int n = static_cast<int>(frames.size());
        for (auto [it, end] = planned_.equal_range(n); it != end; ++it) {
            inner_.post_at(now + it->second.first, it->second.second);
        }
        for (auto [it, end] = planned_snapshots_.equal_range(n); it != end; ++it) {
            snapshot_times_.insert(now + it->second);
        }
    }

    std::vector<FrameSeen> frames;
    std::vector<TextSeen> texts;
    std::vector<Snapshot> snapshots;

private:
    TestHost& inner_;
    std::multimap<int, std::pair<MachineTime, std::vector<std::uint8_t>>> planned_;
    std::multimap<int, MachineTime> planned_snapshots_;
    std::multiset<MachineTime> snapshot_times_;
};

class Title : public ::testing::Test {
protected:
    void SetUp() override {
        host.stop_at = 120 * SECOND;
        set_video_mode(MODE_13H);
        allocate_buffers();
        install_keyboard();
    }

    void TearDown() override {
        remove_keyboard();
        free_buffers();
        release_sprites(sprites);
        reset_program_state();
    }

    // Runs the title and tells whether it ended by itself.
    bool run_title() {
        try {
            title_sequence();
            return true;
        } catch (const MachineStop&) {
            return false;
        }
    }

    // The title with the sprites in place and the picture all BACKGROUND.
    bool run_over_background(const std::vector<int>& missing_sprites = {}) {
        write_title_sprites(dir, missing_sprites);
        fill_frame(picture_buffer, BACKGROUND);
        return run_title();
    }

    // The five frames of each cycle: which dog, which right-hand sprite, and the
    // length of the wait that ended as the frame came.
    static std::vector<FrameSeen> expected_cycles(int cycles, int first_right = 2) {
        std::vector<FrameSeen> out;
        int right = first_right;
        for (int c = 0; c < cycles; ++c) {
            const std::int32_t before = c == 0 ? 0 : CLOSING;
            const auto f = static_cast<std::int16_t>(right);
            out.push_back({0, 1, right, before, f});
            out.push_back({0, 0, right, BRIEF, f});
            out.push_back({0, 1, right, LONG, f});
            out.push_back({0, 0, right, BRIEF, f});
            out.push_back({0, 0, right, LONG, f});
            right = right == 5 ? 2 : right + 1;
        }
        return out;
    }

    void expect_ended_cleanly() {
        EXPECT_EQ(pressed[KEY_ENTER], 0);
        EXPECT_EQ(pressed[KEY_SPACE], 0);
        EXPECT_EQ(pressed[KEY_ESC], 0);
        EXPECT_EQ(title_frame, 0);
        EXPECT_EQ(wait_counter, 0);
    }

    TestHost host;
    TitleWatch watch{host};
    ScratchDir dir;
    // the title opens its files by name, in the current folder
    CurrentFolder in_dir{dir.path};
};

void expect_frames(const std::vector<FrameSeen>& seen, const std::vector<FrameSeen>& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].dog, expected[i].dog) << "frame " << i + 1;
        EXPECT_EQ(seen[i].right, expected[i].right) << "frame " << i + 1;
        EXPECT_EQ(seen[i].counts, expected[i].counts) << "frame " << i + 1;
        EXPECT_EQ(seen[i].title_frame, expected[i].title_frame) << "frame " << i + 1;
    }
}

// The wait before frame i + 1 lasted `counts` counts of 3 us, and the frame came at
// the first refresh after it, plus whatever `extra` time a help screen took.
void expect_gap(const std::vector<FrameSeen>& seen, std::size_t i, std::int32_t counts, MachineTime extra = 0,
                MachineTime slack = 0) {
    ASSERT_LT(i + 1, seen.size());
    const MachineTime gap = seen[i + 1].at - seen[i].at;
    const MachineTime wait = counts * COUNT_TIME + extra;
    EXPECT_GE(gap, wait - slack) << "before frame " << i + 2;
    EXPECT_LE(gap, wait + REFRESH_PERIOD + slack) << "before frame " << i + 2;
}

// ---- the cycles ----

TEST_F(Title, FiveCyclesShowTheDogAndTheRightHandSpritesInOrderAndTime) {
    watch.post_after_frame(4 * FRAMES_PER_CYCLE + 1, tap(KEY_ENTER));
    ASSERT_TRUE(run_over_background());
    expect_frames(watch.frames, expected_cycles(5));
    const std::int32_t waits[FRAMES_PER_CYCLE] = {BRIEF, LONG, BRIEF, LONG, CLOSING};
    for (std::size_t i = 0; i + 1 < watch.frames.size(); ++i)
        expect_gap(watch.frames, i, waits[i % FRAMES_PER_CYCLE]);
    // the title ends as the last cycle's closing wait runs out, not a count later
    EXPECT_EQ(machine_now() - watch.frames.back().at, CLOSING * COUNT_TIME);
    // a whole cycle takes about three seconds of machine time
    const MachineTime cycle = watch.frames[FRAMES_PER_CYCLE].at - watch.frames[0].at;
    EXPECT_GT(cycle, 2800 * MS);
    EXPECT_LT(cycle, 3000 * MS);
    expect_ended_cleanly();
}

TEST_F(Title, ACycleNumberPastTheRightHandSlotsStartsAgainAtTwo) {
    title_frame = 7;
    watch.post_after_frame(FRAMES_PER_CYCLE + 1, tap(KEY_ENTER));
    ASSERT_TRUE(run_over_background());
    expect_frames(watch.frames, expected_cycles(2, 2));
}

TEST_F(Title, MissingSpritesLeaveTheirPlacesToThePicture) {
    // dog2, made and zzz missing: the brief dog frames, the fourth cycle's right-hand
    // sprite and the stamp show nothing
    watch.post_after_frame(3 * FRAMES_PER_CYCLE + 1, tap(KEY_ENTER));
    ASSERT_TRUE(run_over_background({1, 5, 6}));
    std::vector<FrameSeen> expected = expected_cycles(4);
    for (FrameSeen& f : expected) {
        if (f.dog == 1) f.dog = -1;
        if (f.right == 5) f.right = -1;
    }
    expect_frames(watch.frames, expected);
    for (int i = 0; i < FRAME_BYTES; ++i) ASSERT_EQ(picture_buffer[i], BACKGROUND) << i;
    const std::vector<std::string> opens = events_starting(host.events, "open ");
    const std::vector<std::string> expected_opens = {
        "open kelmosa.vek missing", "open dog1.spr ok",   "open dog2.spr missing", "open wal.spr ok",
        "open press.spr ok",        "open hungry.spr ok", "open made.spr missing", "open zzz.spr missing"};
    EXPECT_EQ(opens, expected_opens);
}

// ---- the keys that end the title ----

struct EndCase {
    const char* name;
    std::uint8_t key;
    int after_frame;  // the press comes this long after this frame
    MachineTime delay;
    int cycles;  // the cycles that then run in all
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class TitleEnd : public Title, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TitleEnd, APressEndsTheTitleOnlyAtTheEndOfItsCycle) {
    const EndCase& c = GetParam();
    watch.post_after_frame(c.after_frame, tap(c.key), c.delay);
    ASSERT_TRUE(run_over_background());
    expect_frames(watch.frames, expected_cycles(c.cycles));
    EXPECT_EQ(machine_now() - watch.frames.back().at, CLOSING * COUNT_TIME);
    expect_ended_cleanly();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleEnd,
    ::testing::Values(EndCase{"enter_in_the_first_wait", KEY_ENTER, 1, 0, 1},
                      EndCase{"space_in_the_first_wait", KEY_SPACE, 1, 0, 1},
                      EndCase{"esc_in_the_first_wait", KEY_ESC, 1, 0, 1},
                      EndCase{"enter_late_in_the_closing_wait", KEY_ENTER, 5, 2150 * MS, 1},
                      EndCase{"space_in_the_middle_of_the_second_cycle", KEY_SPACE, 8, 100 * MS, 2},
                      EndCase{"esc_at_the_start_of_the_third_cycle", KEY_ESC, 11, 0, 3}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

class TitleEarlyPress : public Title, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(TitleEarlyPress, APressBeforeTheFirstCycleEndsTheTitleWithNoFrame) {
    host.post_now(tap(GetParam()));
    poll_point();
    ASSERT_EQ(pressed[GetParam()], 1);
    ASSERT_TRUE(run_over_background());
    EXPECT_TRUE(watch.frames.empty());
    EXPECT_EQ(slot_at(picture_buffer, LEFT_X, SPRITE_Y), 6);
    expect_ended_cleanly();
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleEarlyPress, ::testing::Values(KEY_ENTER, KEY_SPACE, KEY_ESC),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             return info.param == KEY_ENTER   ? "enter"
                                    : info.param == KEY_SPACE ? "space"
                                                              : "esc";
                         });

TEST_F(Title, KeysOtherThanEnterSpaceAndEscDoNotEndIt) {
    watch.post_after_frame(1, {0x1F, 0x9F, 0x26, 0xA6, 0x38, 0x2D});  // S, L, Alt+X held
    watch.post_after_frame(FRAMES_PER_CYCLE + 1, tap(KEY_ENTER));
    ASSERT_TRUE(run_over_background());
    EXPECT_EQ(watch.frames.size(), 2u * FRAMES_PER_CYCLE);
    // presses the title does not consume stay latched for point mode
    EXPECT_EQ(pressed[KEY_L], 1);
}

// ---- the help ----

struct HelpRow {
    int row;
    const char* text;  // as printed, line breaks included
};

const HelpRow HELP_ROWS[] = {
    {4, "    ==== KELMOSA HELP ====\n\n\n\n"},         {8, "  (^_^)  Move        : Cusser key\n\n"},
    {10, "  (^<^)  Draw box    : Spacebar,Enter\n\n"}, {12, "  (^.^)  Draw cancle : ESC key\n\n"},
    {14, "  (^_~)  Save sprite : S key\n\n"},          {16, "  (~_~)  Load PCX    : L key\n\n"},
    {18, "  (*_+)  EXIT DOS    : Alt+X \n\n\n"},       {21, "  # Causion: Only blue box to Save"},
};

std::string trace_text(int row, const std::string& text) {
    return "text 1 " + std::to_string(row) + " " + trace_quote(text);
}

void expect_help_texts(const std::vector<TextSeen>& texts, std::size_t first) {
    ASSERT_GE(texts.size(), first + 8);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(texts[first + i].event, trace_text(HELP_ROWS[i].row, HELP_ROWS[i].text));
    }
}

// The help on the screen: every pixel 0 or the glyph colour, glyphs only in the cells
// of the help's printable characters.
void expect_help_screen(const std::vector<std::uint8_t>& frame) {
    std::string rows[26];
    for (const HelpRow& r : HELP_ROWS) {
        std::string text = r.text;
        text.erase(text.find_last_not_of('\n') + 1);
        rows[r.row] = text;
    }
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 40; ++column) {
            const char c = column <= static_cast<int>(rows[row].size()) ? rows[row][column - 1] : ' ';
            int lit = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const std::uint8_t p = frame[((row - 1) * 8 + y) * FRAME_WIDTH + (column - 1) * 8 + x];
                    ASSERT_TRUE(p == 0 || p == 15) << "row " << row << " column " << column;
                    lit += p != 0;
                }
            }
            if (c == ' ') {
                EXPECT_EQ(lit, 0) << "row " << row << " column " << column;
            } else {
                EXPECT_GT(lit, 0) << "row " << row << " column " << column << " '" << c << "'";
            }
        }
    }
}

TEST_F(Title, F1InTheClosingWaitShowsTheHelpWhichStaysUntilTheNextFrame) {
    // F1 early in the first cycle's closing wait; Enter closes the help 200 ms later
    watch.post_after_frame(5, tap(KEY_F1), 50 * MS);
    watch.snapshot_after_frame(5, 120 * MS);
    watch.post_after_frame(5, tap(KEY_ENTER), 250 * MS);
    watch.snapshot_after_frame(5, 2000 * MS);
    watch.post_after_frame(7, tap(KEY_ENTER));
    ASSERT_TRUE(run_over_background());

    ASSERT_EQ(watch.texts.size(), 8u);
    expect_help_texts(watch.texts, 0);
    // F1 is looked at every count: the help comes within one count of the press
    const MachineTime f1_at = watch.frames[4].at + 50 * MS;
    EXPECT_GE(watch.texts[0].at, f1_at);
    EXPECT_LE(watch.texts[0].at, f1_at + COUNT_TIME);

    ASSERT_EQ(watch.snapshots.size(), 2u);
    expect_help_screen(watch.snapshots[0].screen);
    // closed, it stays up for the rest of the wait
    EXPECT_EQ(watch.snapshots[1].screen, watch.snapshots[0].screen);
    // the help is drawn onto the screen only: the frame and the picture stay as they were
    const Snapshot& open = watch.snapshots[0];
    EXPECT_EQ(slot_at(open.work.data(), LEFT_X, SPRITE_Y), 0);
    EXPECT_EQ(slot_at(open.work.data(), RIGHT_X, SPRITE_Y), 2);
    EXPECT_EQ(open.work[0], BACKGROUND);
    for (int i = 0; i < FRAME_BYTES; ++i) ASSERT_EQ(open.picture[i], BACKGROUND) << i;

    // the wait goes on from its count: it lasted its counts plus the 200 ms of the help
    expect_gap(watch.frames, 4, CLOSING, 200 * MS, MS);
    // the Enter that closed the help did not end the title: the second cycle ran
    expect_frames(watch.frames, expected_cycles(2));
    expect_ended_cleanly();
}

TEST_F(Title, F1WhileTheHelpIsShownDrawsItAgainOnceClosed) {
    watch.post_after_frame(2, tap(KEY_F1), 20 * MS);
    watch.post_after_frame(2, tap(KEY_F1), 120 * MS);
    watch.post_after_frame(2, tap(KEY_SPACE), 220 * MS);
    watch.post_after_frame(2, tap(KEY_ESC), 320 * MS);
    watch.post_after_frame(7, tap(KEY_ENTER));
    ASSERT_TRUE(run_over_background());

    ASSERT_EQ(watch.texts.size(), 16u);
    expect_help_texts(watch.texts, 0);
    expect_help_texts(watch.texts, 8);
    // the second help comes at the first count after Space closed the first: within
    // one turn of the help's wait and one count
    const MachineTime closed_at = watch.frames[1].at + 220 * MS;
    EXPECT_GE(watch.texts[8].at, closed_at);
    EXPECT_LE(watch.texts[8].at, closed_at + POLL_TIME + COUNT_TIME);
    expect_gap(watch.frames, 1, LONG, 300 * MS, 2 * MS);
    // neither Space nor Esc ended the title
    expect_frames(watch.frames, expected_cycles(2));
}

TEST_F(Title, AnEarlierPressClosesTheHelpAtOnceAndNoLongerEndsTheTitle) {
    watch.post_after_frame(2, tap(KEY_ENTER), 10 * MS);
    watch.post_after_frame(4, tap(KEY_F1), 10 * MS);
    watch.post_after_frame(7, tap(KEY_ESC));
    ASSERT_TRUE(run_over_background());

    ASSERT_EQ(watch.texts.size(), 8u);
    expect_help_texts(watch.texts, 0);
    // the help took no time: its wait found the Enter at once
    expect_gap(watch.frames, 3, LONG);
    // the Enter was spent on the help, so the first cycle did not end the title
    expect_frames(watch.frames, expected_cycles(2));
    expect_ended_cleanly();
}

TEST_F(Title, F1AndEnterTogetherAtTheVeryStartEndTheTitleWithoutTheHelp) {
    host.post_now({KEY_F1, KEY_ENTER});
    poll_point();
    ASSERT_TRUE(run_over_background());
    EXPECT_TRUE(watch.frames.empty());
    EXPECT_TRUE(watch.texts.empty());
    // F1 stays latched: no wait ran to consume it
    EXPECT_EQ(pressed[KEY_F1], 1);
}

// ---- the picture the editor gets ----

TEST_F(Title, TheTitlePictureCarriesTheZzzSpriteAndNothingOfTheAnimation) {
    const std::vector<std::uint8_t> picture = banded_picture();
    const std::vector<std::uint8_t> colours = ramp_colours();
    dir.write("kelmosa.vek", title_picture_pcx(picture, colours));
    write_title_sprites(dir);
    watch.post_after_frame(1, tap(KEY_ENTER));
    ASSERT_TRUE(run_title());

    ASSERT_EQ(watch.frames.size(), 5u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(machine_dac()[i], colours[i] >> 2) << i;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const bool under_zzz = x >= LEFT_X && x < LEFT_X + 2 && y >= SPRITE_Y && y < SPRITE_Y + 2;
            const std::uint8_t want = under_zzz ? SPRITE_COLOUR_BASE + 6 : picture[y * FRAME_WIDTH + x];
            ASSERT_EQ(picture_buffer[y * FRAME_WIDTH + x], want) << x << "," << y;
        }
    }
    // the screen still shows the last title frame: the picture with the dog and slot 2
    EXPECT_EQ(slot_at(screen, LEFT_X, SPRITE_Y), 0);
    EXPECT_EQ(slot_at(screen, RIGHT_X, SPRITE_Y), 2);
    EXPECT_EQ(screen[0], picture[0]);
    const std::vector<std::string> opens = events_starting(host.events, "open ");
    const std::vector<std::string> expected_opens = {
        "open kelmosa.vek ok", "open dog1.spr ok",   "open dog2.spr ok", "open wal.spr ok",
        "open press.spr ok",   "open hungry.spr ok", "open made.spr ok", "open zzz.spr ok"};
    EXPECT_EQ(opens, expected_opens);
}

TEST_F(Title, EnterArrivingWhileThePictureLoadsEndsTheTitleWithNoFrame) {
    dir.write("kelmosa.vek", title_picture_pcx(banded_picture(), ramp_colours()));
    write_title_sprites(dir);
    // posted now, delivered at the first time point: the palette's wait for the retrace
    host.post_now(tap(KEY_ENTER));
    ASSERT_TRUE(run_title());
    EXPECT_TRUE(watch.frames.empty());
    EXPECT_EQ(slot_at(picture_buffer, LEFT_X, SPRITE_Y), 6);
    expect_ended_cleanly();
}

// ---- the real program ----

TEST(TitleProgram, WithEveryTitleFileMissingItStillReachesTheEditorAndEnds) {
    ScratchDir dir;
    const RunResult run = run_kelmosa(dir, std::string(SKIP_TITLE) + QUIT);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Thanks for using!!"), std::string::npos);
    const std::vector<std::string> events = run.events();
    const std::vector<std::string> opens = events_starting(events, "open ");
    ASSERT_GE(opens.size(), 8u);
    const std::vector<std::string> expected_opens = {"open kelmosa.vek missing", "open dog1.spr missing",
                                                     "open dog2.spr missing",    "open wal.spr missing",
                                                     "open press.spr missing",   "open hungry.spr missing",
                                                     "open made.spr missing",    "open zzz.spr missing"};
    EXPECT_EQ(std::vector<std::string>(opens.begin(), opens.begin() + 8), expected_opens);
    // one whole cycle of five frames played before the Enter took effect
    EXPECT_NE(std::find(events.begin(), events.end(), "frame 5"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "mode 03h"), events.end());
}

TEST(TitleProgram, TheEditorOpensOnThePictureWithTheZzzSprite) {
    ScratchDir dir;
    const std::vector<std::uint8_t> picture = banded_picture();
    dir.write("kelmosa.vek", title_picture_pcx(picture, ramp_colours()));
    write_title_sprites(dir);
    const RunResult run = run_kelmosa(dir, "wait 1000\n" + std::string(SKIP_TITLE) + "shot point.png\n" + QUIT);
    EXPECT_EQ(run.status, 0) << run.err;

    // the title's frames in machine time: 45 ms, 306 ms, 45 ms, 306 ms, then 2160 ms
    std::vector<long> frame_times;
    for (const std::string& line : run.trace) {
        if (line.find(" frame ") != std::string::npos) frame_times.push_back(std::stol(line));
    }
    ASSERT_GE(frame_times.size(), 5u);
    const long waits_ms[4] = {45, 306, 45, 306};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(frame_times[i + 1] - frame_times[i], waits_ms[i] - 1) << i;
        EXPECT_LE(frame_times[i + 1] - frame_times[i], waits_ms[i] + 16) << i;
    }
    const std::vector<std::uint8_t> shot = read_shot_indices(dir.file("point.png"));
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(FRAME_BYTES));
    EXPECT_EQ(slot_at(shot.data(), LEFT_X, SPRITE_Y), 6);
    EXPECT_EQ(slot_at(shot.data(), LEFT_X + 1, SPRITE_Y + 1), 6);
    // neither of the animation's sprites is in the picture
    EXPECT_EQ(shot[SPRITE_Y * FRAME_WIDTH + RIGHT_X], picture[SPRITE_Y * FRAME_WIDTH + RIGHT_X]);
    EXPECT_EQ(shot[10 * FRAME_WIDTH + 10], picture[10 * FRAME_WIDTH + 10]);
}
}  // namespace
