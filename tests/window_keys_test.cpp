// The window's keys: scan code set 1, taps and steps held for a refresh, release on focus loss.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/window_keys.h"

namespace {
// Checks the keyboard path in two layers: first the stateless mapping from an SDL key to its scan
// code bytes, then the tracker that remembers which keys are down and when a break may go out. The
// tracker is given the time with every event, so the tests use made-up times and never wait for a
// clock. Bytes leave it in three ways: as the result of a key event, from a later poll for what
// has come due, and from the release on focus loss. Sequences with a second between events read
// the first way alone, while the scripts timed in milliseconds also poll after each event, since
// held breaks and Shift steps come out there.
struct KeyRow {
    const char* name;
    SDL_Scancode scancode;  // where the key is
    SDL_Keycode keycode;    // what the user's layout makes of it
    bool down;
    std::vector<std::uint8_t> bytes;
};

// Runs the two halves of the mapping: the lookup that picks the PC key, then the encoding for a
// press or a release. A key without a code leaves before the encoding, so key is only encoded
// after a lookup that filled it. The caller learns of that case through known, apart from the
// empty result.
std::vector<std::uint8_t> bytes_for(const KeyRow& row, bool& known) {
    PcKey key;
    known = pc_key_for(row.scancode, row.keycode, key);
    if (!known) return {};
    // Two bytes hold the longest code in these tables, an E0h prefix and the code itself. The
    // count n says how many were written, so grey Up gives two and keypad 8 gives one.
    std::uint8_t out[2] = {};
    const int n = pc_key_bytes(key, row.down, out);
    // Two pointers in the braces choose the vector's range constructor: the result is the first n
    // bytes of out, copied before the array goes out of scope.
    return {out, out + n};
}
}  // namespace

TEST(WindowKeys, MakeAndBreakCodesOfSetOne) {
    // A break is the make with its top bit set, and a prefix stays as it is: S gives 0x1F, then
    // 0x1F + 0x80 = 0x9F, and grey Up gives E0 48, then E0 C8. The prefix is all that tells some
    // keys apart: keypad 8 and grey Up share 0x48, keypad . and Delete share 0x53, and the two
    // Enters share 0x1C.
    const KeyRow rows[] = {
        // Letters follow what the key shows.
        {"S on US", SDL_SCANCODE_S, SDLK_s, true, {0x1F}},
        {"S up", SDL_SCANCODE_S, SDLK_s, false, {0x9F}},
        {"A where US has Q (AZERTY)", SDL_SCANCODE_Q, SDLK_a, true, {0x1E}},
        {"Q where US has A (AZERTY)", SDL_SCANCODE_A, SDLK_q, true, {0x10}},
        {"Z where US has Y (QWERTZ)", SDL_SCANCODE_Y, SDLK_z, true, {0x2C}},
        {"S where US has ; (Dvorak)", SDL_SCANCODE_SEMICOLON, SDLK_s, true, {0x1F}},
        {"X up", SDL_SCANCODE_X, SDLK_x, false, {0xAD}},
        {"L", SDL_SCANCODE_L, SDLK_l, true, {0x26}},
        // A letter key that shows no Latin letter goes by its position.
        {"Cyrillic on the S key", SDL_SCANCODE_S, 0x44B, true, {0x1F}},
        // Everything else goes by position.
        {"1 key showing & (AZERTY)", SDL_SCANCODE_1, SDLK_AMPERSAND, true, {0x02}},
        {"0", SDL_SCANCODE_0, SDLK_0, true, {0x0B}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, {0x01}},
        {"Esc up", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, {0x81}},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, true, {0x1C}},
        {"Enter up", SDL_SCANCODE_RETURN, SDLK_RETURN, false, {0x9C}},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, true, {0x39}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, {0x0E}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, true, {0x0F}},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, {0x2A}},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, {0x36}},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, {0x1D}},
        {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, true, {0x38}},
        {"left Alt up", SDL_SCANCODE_LALT, SDLK_LALT, false, {0xB8}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, true, {0x3B}},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, true, {0x44}},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, true, {0x57}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, true, {0x58}},
        {"ISO key beside left Shift", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, true, {0x56}},
        // The grey keys come after E0h.
        {"grey Up", SDL_SCANCODE_UP, SDLK_UP, true, {0xE0, 0x48}},
        {"grey Up up", SDL_SCANCODE_UP, SDLK_UP, false, {0xE0, 0xC8}},
        {"grey Down", SDL_SCANCODE_DOWN, SDLK_DOWN, true, {0xE0, 0x50}},
        {"grey Left", SDL_SCANCODE_LEFT, SDLK_LEFT, true, {0xE0, 0x4B}},
        {"grey Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, true, {0xE0, 0x4D}},
        {"grey Right up", SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, {0xE0, 0xCD}},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, true, {0xE0, 0x38}},
        {"right Alt up", SDL_SCANCODE_RALT, SDLK_RALT, false, {0xE0, 0xB8}},
        {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, {0xE0, 0x1D}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, {0xE0, 0x1C}},
        {"keypad Enter up", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, {0xE0, 0x9C}},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, {0xE0, 0x35}},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, true, {0xE0, 0x52}},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, true, {0xE0, 0x53}},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, true, {0xE0, 0x47}},
        {"End", SDL_SCANCODE_END, SDLK_END, true, {0xE0, 0x4F}},
        {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, true, {0xE0, 0x49}},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, true, {0xE0, 0x51}},
        // The keypad's arrows have no prefix, with Num Lock on or off.
        {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, true, {0x48}},
        {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_UP, true, {0x48}},
        {"keypad 8 up", SDL_SCANCODE_KP_8, SDLK_KP_8, false, {0xC8}},
        {"keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, true, {0x50}},
        {"keypad 4", SDL_SCANCODE_KP_4, SDLK_LEFT, true, {0x4B}},
        {"keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, true, {0x4D}},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, {0x37}},
        {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, {0x53}},
    };
    for (const KeyRow& row : rows) {
        // Starts at the opposite of what the check below expects, so only the answer of the lookup
        // can make it pass.
        bool known = false;
        EXPECT_EQ(bytes_for(row, known), row.bytes) << row.name;
        EXPECT_TRUE(known) << row.name;
    }
}

TEST(WindowKeys, KeysWithoutASingleCodeAreNotSent) {
    const KeyRow rows[] = {
        {"unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, true, {}},
        {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, true, {}},
        {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, true, {}},
        {"media key", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, true, {}},
    };
    for (const KeyRow& row : rows) {
        // Starts as true for the same reason the table above starts from false: the lookup itself
        // has to say that the key has no code.
        bool known = true;
        bytes_for(row, known);
        EXPECT_FALSE(known) << row.name;
    }
}

namespace {
struct Event {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    bool down;
    bool repeat;
    // Whether Alt is down once this event has happened: in the rows Alt's own press carries true
    // and its release false.
    bool alt;
};
constexpr bool DOWN = true;
constexpr bool UP = false;

// One event and both parts of the tracker's answer. In these rows the bytes are there exactly when
// the action is post; a key that the host takes or that is dropped has an empty list.
struct Step {
    Event event;
    KeyboardTracker::Action action;
    std::vector<std::uint8_t> bytes;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

using A = KeyboardTracker::Action;
}  // namespace

// What a run of key events turns into, step by step.
TEST(WindowKeys, TrackerTurnsEventsIntoCodesAndHostKeys) {
    // Who owns Enter is settled at its first press and lasts until its release. With Alt down,
    // that press becomes the toggle, and its repeat and its up give none, even when Alt was let go
    // in between; otherwise the machine would get a break for a key it never saw go down. An Enter
    // pressed before Alt stays the machine's, so its repeat under Alt still posts 0x1C. F12 does
    // have a code in the mapping (0x58), so it is the tracker that keeps it from the machine.
    const Sequence sequences[] = {
        {"a held key repeats its make, then breaks",
         {{{SDL_SCANCODE_S, SDLK_s, DOWN, false, false}, A::post, {0x1F}},
          {{SDL_SCANCODE_S, SDLK_s, DOWN, true, false}, A::post, {0x1F}},
          {{SDL_SCANCODE_S, SDLK_s, DOWN, true, false}, A::post, {0x1F}},
          {{SDL_SCANCODE_S, SDLK_s, UP, false, false}, A::post, {0x9F}}}},
        {"grey arrow held",
         {{{SDL_SCANCODE_LEFT, SDLK_LEFT, DOWN, false, false}, A::post, {0xE0, 0x4B}},
          {{SDL_SCANCODE_LEFT, SDLK_LEFT, DOWN, true, false}, A::post, {0xE0, 0x4B}},
          {{SDL_SCANCODE_LEFT, SDLK_LEFT, UP, false, false}, A::post, {0xE0, 0xCB}}}},
        {"Alt+Enter toggles fullscreen; its Enter never reaches the machine",
         {{{SDL_SCANCODE_LALT, SDLK_LALT, DOWN, false, true}, A::post, {0x38}},
          {{SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, false, true}, A::toggle_fullscreen, {}},
          {{SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, true, true}, A::none, {}},
          {{SDL_SCANCODE_LALT, SDLK_LALT, UP, false, false}, A::post, {0xB8}},
          {{SDL_SCANCODE_RETURN, SDLK_RETURN, UP, false, false}, A::none, {}},
          {{SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, false, false}, A::post, {0x1C}}}},
        {"right Alt with keypad Enter toggles too",
         {{{SDL_SCANCODE_RALT, SDLK_RALT, DOWN, false, true}, A::post, {0xE0, 0x38}},
          {{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, DOWN, false, true}, A::toggle_fullscreen, {}},
          {{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, UP, false, true}, A::none, {}}}},
        {"Enter already down before Alt keeps going to the machine",
         {{{SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, false, false}, A::post, {0x1C}},
          {{SDL_SCANCODE_LALT, SDLK_LALT, DOWN, false, true}, A::post, {0x38}},
          {{SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, true, true}, A::post, {0x1C}},
          {{SDL_SCANCODE_RETURN, SDLK_RETURN, UP, false, true}, A::post, {0x9C}}}},
        {"F12 saves once a press and is never sent",
         {{{SDL_SCANCODE_F12, SDLK_F12, DOWN, false, false}, A::save_shot, {}},
          {{SDL_SCANCODE_F12, SDLK_F12, DOWN, true, false}, A::none, {}},
          {{SDL_SCANCODE_F12, SDLK_F12, UP, false, false}, A::none, {}},
          {{SDL_SCANCODE_F12, SDLK_F12, DOWN, false, true}, A::save_shot, {}}}},
        {"Alt+X, as point mode wants it",
         {{{SDL_SCANCODE_LALT, SDLK_LALT, DOWN, false, true}, A::post, {0x38}},
          {{SDL_SCANCODE_X, SDLK_x, DOWN, false, true}, A::post, {0x2D}},
          {{SDL_SCANCODE_X, SDLK_x, UP, false, true}, A::post, {0xAD}},
          {{SDL_SCANCODE_LALT, SDLK_LALT, UP, false, false}, A::post, {0xB8}}}},
        {"a key breaks with the code it made, even if the layout changed between",
         {{{SDL_SCANCODE_Q, SDLK_a, DOWN, false, false}, A::post, {0x1E}},
          {{SDL_SCANCODE_Q, SDLK_q, UP, false, false}, A::post, {0x9E}}}},
        {"an up without its down (pressed before the window had the keyboard) is dropped",
         {{{SDL_SCANCODE_D, SDLK_d, UP, false, false}, A::none, {}}}},
        {"a key with no code is dropped",
         {{{SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, DOWN, false, false}, A::none, {}},
          {{SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, UP, false, false}, A::none, {}}}},
    };
    for (const Sequence& sequence : sequences) {
        // A new tracker for each sequence, because some end with a key still down, such as the
        // last Enter after Alt+Enter, and that state would change the next sequence.
        KeyboardTracker tracker;
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            const Event& e = step.event;
            // A second between every two events: no break is held back.
            const MachineTime at = static_cast<MachineTime>(i) * SECOND;
            // Only the result of key() is looked at, with no poll for due bytes. A break that was
            // held back would therefore show up here as missing bytes.
            const KeyboardTracker::Result r = tracker.key(e.scancode, e.keycode, e.down, e.repeat, e.alt, at);
            EXPECT_EQ(r.action, step.action) << sequence.name << ", step " << i + 1;
            EXPECT_EQ(r.bytes, step.bytes) << sequence.name << ", step " << i + 1;
        }
    }
}

// Release has to cover three kinds of key at once: those still down, a tap whose break is still
// waiting, and one that was kept from the machine. The first two get their breaks, while Enter
// gets none because its make was never sent.
TEST(WindowKeys, LosingFocusReleasesEveryKeyThatIsDown) {
    KeyboardTracker tracker;
    tracker.key(SDL_SCANCODE_LALT, SDLK_LALT, DOWN, false, true, 0);
    tracker.key(SDL_SCANCODE_UP, SDLK_UP, DOWN, false, true, 0);
    tracker.key(SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, false, true, 0);  // Alt+Enter: kept back
    tracker.key(SDL_SCANCODE_X, SDLK_x, DOWN, false, true, 0);
    // One millisecond is less than a refresh, and nothing polls the tracker before the release, so
    // this break is still waiting then. By SECOND its refresh is long over, and release_all hands
    // it out with the others.
    tracker.key(SDL_SCANCODE_X, SDLK_x, UP, false, true, MS);  // a tap: its break held back
    // In the order of SDL's scan codes: X, the grey Up, then Alt.
    EXPECT_EQ(tracker.release_all(SECOND), (std::vector<std::uint8_t>{0xAD, 0xE0, 0xC8, 0xB8}));
    // Nothing is down any more: the ups that follow are dropped, and the next press
    // of Enter is the machine's again.
    const MachineTime later = 2 * SECOND;
    EXPECT_EQ(tracker.key(SDL_SCANCODE_UP, SDLK_UP, UP, false, false, later).action, A::none);
    EXPECT_EQ(tracker.key(SDL_SCANCODE_LALT, SDLK_LALT, UP, false, false, later).action, A::none);
    EXPECT_EQ(tracker.key(SDL_SCANCODE_RETURN, SDLK_RETURN, UP, false, false, later).action, A::none);
    // Alt is up now, so this is a plain Enter and must give its make. Had the earlier toggle still
    // held on to the key, nothing would come out.
    EXPECT_EQ(tracker.key(SDL_SCANCODE_RETURN, SDLK_RETURN, DOWN, false, false, later).bytes,
              (std::vector<std::uint8_t>{0x1C}));
}

namespace {
// A scripted session of SDL key events against the tracker, as the window host
// runs it: events come in at time points, and at each one what is due goes out.
struct Moment {
    // The word before the first space is the kind of event and the rest is a name from NAMED_KEYS,
    // spelled exactly as there.
    const char* what;  // "down KEY", "up KEY", "repeat KEY", or "point": a time point
    MachineTime at;
    // Bytes from the event itself come first, then those that fell due at the same time, joined in
    // one list.
    std::vector<std::uint8_t> bytes;  // what goes to the keyboard controller then
};

struct Script {
    const char* name;
    std::vector<Moment> moments;
};

struct NamedKey {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
};
// The keys the scripts may name. Right and Down are grey arrows with the E0h prefix, while
// KeypadLeft is the keypad's 4 and has none, so Shift steps are tried with both kinds.
constexpr NamedKey NAMED_KEYS[] = {
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT},  {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN},
    {"KeypadLeft", SDL_SCANCODE_KP_4, SDLK_KP_4}, {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
    {"RightShift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT}, {"S", SDL_SCANCODE_S, SDLK_s},
};

// A misspelled name fails the test but does not stop it: the unknown key returned has no scan
// code, so the script goes on without bytes for that event.
NamedKey key_named(const std::string& name) {
    for (const NamedKey& k : NAMED_KEYS) {
        if (name == k.name) return k;
    }
    ADD_FAILURE() << "no key " << name;
    return {"", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN};
}

// Plays one moment the way the scripts expect: the event if there is one, then the poll for what
// is due, both at the same time. Alt is always passed as up, so these scripts cannot reach the
// Alt+Enter toggle.
std::vector<std::uint8_t> run(KeyboardTracker& tracker, const Moment& m) {
    const MachineTime at = m.at;
    const std::string what = m.what;
    std::vector<std::uint8_t> out;
    if (what != "point") {
        // For example, "repeat Right" splits into the kind "repeat" and the key "Right". Each kind
        // but "up" counts as down, so a repeat is passed as a press with the repeat flag set.
        const std::size_t space = what.find(' ');
        const std::string kind = what.substr(0, space);
        const NamedKey k = key_named(what.substr(space + 1));
        out = tracker.key(k.scancode, k.keycode, kind != "up", kind == "repeat", false, at).bytes;
    }
    // The poll is needed after events as well as at bare points: the make of a Shift step comes
    // out of due(), as the focus test at the end shows, so "down Right" with Shift held would
    // otherwise seem to send nothing.
    const std::vector<std::uint8_t> due = tracker.due(at);
    out.insert(out.end(), due.begin(), due.end());
    return out;
}

constexpr std::uint8_t E0 = 0xE0;
}  // namespace

// Taps shorter than a refresh, and Shift with an arrow, refresh by refresh (one
// refresh is 14.29 ms; the first is at 0).
TEST(WindowKeys, TapsAndShiftStepsKeepToRefreshes) {
    // The scripts mix these with fixed times, so they rely on the delay being longer than 200 ms,
    // where an arrow still held must not have stepped again, and on D + 15 ms falling before 300
    // ms, where the plain arrow is let go.
    const MachineTime D = TYPEMATIC_DELAY, P = TYPEMATIC_PERIOD;
    // A held break goes out at the first moment at least 14.29 ms after its make. In the script
    // with two quick steps the first make is at 1 ms, so its break is due at 15.29 and goes at 16.
    // The second press waits for a refresh with the arrow up, counted from when that break really
    // went: 16 + 14.29 = 30.29, so nothing at 30 and the make at 31. Its own break is due at 45.29
    // and goes at 46.
    const Script scripts[] = {
        {"a 2 ms tap is held for a refresh",
         {{"down S", 0, {0x1F}}, {"up S", 2 * MS, {}}, {"point", 14 * MS, {}}, {"point", 15 * MS, {0x9F}}}},
        {"a press across a refresh breaks at once",
         {{"down S", 0, {0x1F}}, {"up S", 90 * MS, {0x9F}}, {"point", 100 * MS, {}}}},
        {"pressed again before its break went: break, then make, and a refresh from then",
         {{"down S", 0, {0x1F}}, {"up S", MS, {}}, {"down S", 2 * MS, {0x9F, 0x1F}},
          {"up S", 3 * MS, {}}, {"point", 16 * MS, {}}, {"point", 17 * MS, {0x9F}}}},
        {"Shift+arrow: the make for a refresh, then the break, however long it is held",
         {{"down Shift", 0, {0x2A}},
          {"down Right", 10 * MS, {E0, 0x4D}},
          {"point", 24 * MS, {}},
          {"point", 25 * MS, {E0, 0xCD}},
          {"repeat Right", 100 * MS, {}},  // the host's own repeat is not a step
          {"up Right", 200 * MS, {}},
          {"point", 214 * MS, {}}}},
        {"Shift+arrow steps never run into each other: a refresh with the arrow up between",
         {{"down RightShift", 0, {0x36}},
          {"down Right", MS, {E0, 0x4D}},
          {"up Right", 2 * MS, {}},
          {"down Right", 3 * MS, {}},
          {"up Right", 4 * MS, {}},
          {"point", 15 * MS, {}},
          {"point", 16 * MS, {E0, 0xCD}},
          {"point", 30 * MS, {}},
          {"point", 31 * MS, {E0, 0x4D}},
          {"point", 46 * MS, {E0, 0xCD}},
          {"point", 60 * MS, {}}}},
        {"Shift+arrow held: steps after the typematic delay, then at its rate",
         {{"down Shift", 0, {0x2A}},
          {"down KeypadLeft", 0, {0x4B}},
          {"point", 20 * MS, {0xCB}},
          {"point", D - MS, {}},
          {"point", D, {0x4B}},
          {"point", D + 15 * MS, {0xCB}},
          {"point", D + P, {0x4B}},
          {"up KeypadLeft", D + P + 5 * MS, {}},
          {"point", D + P + 15 * MS, {0xCB}},
          {"point", D + 3 * P, {}}}},
        {"Shift let go stops the repeat; Shift itself reached the machine",
         {{"down Shift", 0, {0x2A}},
          {"down Down", 0, {E0, 0x50}},
          {"point", 15 * MS, {E0, 0xD0}},
          {"up Shift", 100 * MS, {0xAA}},
          {"point", D, {}},
          {"point", D + P, {}}}},
        {"a plain arrow keeps its make until it is let go",
         {{"down Right", 0, {E0, 0x4D}},
          {"repeat Right", D, {E0, 0x4D}},
          {"point", D + 15 * MS, {}},
          {"up Right", 300 * MS, {E0, 0xCD}}}},
    };
    for (const Script& script : scripts) {
        KeyboardTracker tracker;
        for (std::size_t i = 0; i < script.moments.size(); ++i) {
            EXPECT_EQ(run(tracker, script.moments[i]), script.moments[i].bytes)
                << script.name << ", moment " << i + 1 << " (" << script.moments[i].what << ")";
        }
    }
}

// Here focus goes while the makes are still fresh, unlike the release after a whole second above.
// The release must then send nothing at once and leave each break to later polls, so the host has
// to go on calling due() after focus is lost.
TEST(WindowKeys, LosingFocusLetsGoOfEveryKeyATapAfterItsRefresh) {
    KeyboardTracker tracker;
    tracker.key(SDL_SCANCODE_S, SDLK_s, DOWN, false, false, 0);
    tracker.key(SDL_SCANCODE_S, SDLK_s, UP, false, false, MS);  // its break held back
    tracker.key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, DOWN, false, false, MS);
    tracker.key(SDL_SCANCODE_UP, SDLK_UP, DOWN, false, false, MS);
    // The arrow's make comes from this poll, since with Shift down it is a step. S stays silent,
    // as its break is not due before 14.29 ms.
    EXPECT_EQ(tracker.due(MS), (std::vector<std::uint8_t>{E0, 0x48}));
    // Shift just went down, and the step just began: both end a refresh on.
    EXPECT_EQ(tracker.release_all(2 * MS), std::vector<std::uint8_t>{});
    // S went down at 0, so its break is due at 14.29 ms. Shift and the arrow went down at 1 ms and
    // are due at 15.29, so they must not be here yet.
    EXPECT_EQ(tracker.due(15 * MS), (std::vector<std::uint8_t>{0x9F}));
    // Both remaining breaks fall due together, and the exact list fixes their order too: Shift
    // first, then the arrow with its prefix.
    EXPECT_EQ(tracker.due(16 * MS), (std::vector<std::uint8_t>{0xAA, E0, 0xC8}));
    // INT64_MAX means that nothing is waiting. It also shows that the release ended the arrow's
    // typematic steps, which would otherwise have left a next time set.
    EXPECT_EQ(tracker.next_due(), INT64_MAX);
}
