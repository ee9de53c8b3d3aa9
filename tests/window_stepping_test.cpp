// The window host's key tracker with the program's own keyboard handler and cursor:
// scripted SDL key events, taken at the time points the way the window host takes
// them, move the crosshair as a user expects.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "app/cursor.h"
#include "gfx/frame.h"
#include "input/keyboard.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "platform/window/window_keys.h"
#include "support/program_state.h"

namespace {
struct KeyEvent {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    bool down;
};

// Key events at wall times, taken at the first time point after they arrive.
class ScriptedKeys final : public Host {
public:
    ScriptedKeys() {
        machine_attach(this);
        machine_reset();
    }
    ~ScriptedKeys() override { machine_attach(nullptr); }

    void at(MachineTime t, SDL_Scancode sc, SDL_Keycode kc, bool down) { events_.emplace(t, KeyEvent{sc, kc, down}); }
    // A press of `length`, starting at `t`.
    void press(MachineTime t, MachineTime length, SDL_Scancode sc, SDL_Keycode kc) {
        at(t, sc, kc, true);
        at(t + length, sc, kc, false);
    }

    MachineTime next_deadline() override { return tracker_.next_due(); }
    void poll(MachineTime now) override {
        while (!events_.empty() && events_.begin()->first <= now) {
            const KeyEvent e = events_.begin()->second;
            events_.erase(events_.begin());
            post(tracker_.key(e.scancode, e.keycode, e.down, false, false, now).bytes);
        }
        post(tracker_.due(now));
    }
    void refresh(MachineTime) override {}
    void video_mode_changed(int) override {}
    void trace(MachineTime, std::string_view) override {}

private:
    static void post(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t b : bytes) machine_post_key_byte(b);
    }
    std::multimap<MachineTime, KeyEvent> events_;
    KeyboardTracker tracker_;
};

// Point mode's passes, cut down to the cursor: move, then copy a frame.
void run_passes_until(MachineTime end) {
    static std::uint8_t frame[FRAME_BYTES];
    install_keyboard();
    while (machine_now() < end) {
        move_cursor();
        copy_frame(screen, frame);
    }
    remove_keyboard();
}

class WindowStepping : public ::testing::Test {
protected:
    void SetUp() override { reset_program_state(); }
    void TearDown() override { reset_program_state(); }
};

struct PressCase {
    const char* name;
    std::vector<MachineTime> lengths;  // each press's length, one a second apart
    bool shift;
    int moved;  // pixels to the right
};
}  // namespace

TEST_F(WindowStepping, ShiftArrowPressesMoveOnePixelEachAndTapsAreNeverLost) {
    const PressCase cases[] = {
        {"Shift: presses of any length below the typematic delay", {2 * MS, 7 * MS, 14 * MS, 40 * MS, 90 * MS,
                                                                    TYPEMATIC_DELAY - MS}, true, 6},
        {"Shift: ten 2 ms taps", std::vector<MachineTime>(10, 2 * MS), true, 10},
        {"a plain 2 ms tap still counts for one frame", {2 * MS}, false, 1},
        {"plain: the program's own acceleration, 1+2+...+8 then 8 a frame", {200 * MS}, false, 36 + 8 * 6},
    };
    for (const PressCase& c : cases) {
        SetUp();
        ScriptedKeys keys;
        MachineTime t = 100 * MS + MS / 3;  // between two refreshes
        if (c.shift) keys.at(0, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
        for (const MachineTime length : c.lengths) {
            keys.press(t, length, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
            t += SECOND;
        }
        run_passes_until(t);
        EXPECT_EQ(cursor_x - 161, c.moved) << c.name;
        EXPECT_EQ(cursor_y, 134) << c.name;
    }
}

TEST_F(WindowStepping, ShiftArrowHeldStepsAtTheTypematicRate) {
    ScriptedKeys keys;
    keys.at(0, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
    // Held for one second: a step at once, then one at 250 ms and every 1/15 s after.
    keys.press(10 * MS, SECOND, SDL_SCANCODE_DOWN, SDLK_DOWN);
    run_passes_until(2 * SECOND);
    const int steps = 1 + 1 + static_cast<int>((SECOND - TYPEMATIC_DELAY) / TYPEMATIC_PERIOD);
    EXPECT_EQ(cursor_y - 134, steps);
    EXPECT_EQ(cursor_x, 161);
}

// The title copies no frame for seconds. A key tapped then is over a refresh after
// its make, so that point mode's first pass finds nothing held: neither the Right
// (the crosshair stays where it starts) nor Alt and X tapped one after the other.
TEST_F(WindowStepping, TapsWhileNoFrameIsCopiedAreOverBeforeThePassesBegin) {
    ScriptedKeys keys;
    keys.press(1200 * MS, 2 * MS, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    keys.press(1400 * MS, 2 * MS, SDL_SCANCODE_LALT, SDLK_LALT);
    keys.press(1500 * MS, 2 * MS, SDL_SCANCODE_X, SDLK_x);
    install_keyboard();
    delay_ms(2000);  // no pass, no frame
    EXPECT_EQ(machine_frames_presented(), 0u);
    EXPECT_EQ(held[0x4D] + held[0x38] + held[0x2D], 0) << "a tap still held when the passes begin";
    EXPECT_EQ(pressed[0x4D] + pressed[0x38] + pressed[0x2D], 3) << "a tap lost";
    remove_keyboard();
    run_passes_until(3 * SECOND);
    EXPECT_EQ(cursor_x, 161);
    EXPECT_EQ(cursor_y, 134);
}
