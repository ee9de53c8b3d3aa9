// The browser's key events as PC scan codes: positions, the layout's letters, E0h
// prefixes, repeats, F12 kept for shots, which presses stay the browser's, release
// on blur, and the tracker's refreshes: taps held for a refresh, Shift+arrow steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/web_keys.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Each event a second after the last, so that no break is held back.
struct Frames {
    MachineTime at = 0;
    MachineTime next() { return at += SECOND; }
};

struct KeyCase {
    const char* name;
    const char* code;  // KeyboardEvent.code: the key's position
    const char* key;   // KeyboardEvent.key: what the layout makes of it
    Bytes make;
    Bytes brk;
};

class WebKeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(WebKeyTable, SendsTheMakeThenTheBreak) {
    const KeyCase& c = GetParam();
    WebKeyboard keys;
    Frames frames;
    const WebKeyboard::Result down = keys.key(c.code, c.key, true, false, frames.next());
    EXPECT_EQ(down.action, WebKeyboard::Action::post);
    EXPECT_TRUE(web_key_taken(c.code, c.key, false, false, false));
    EXPECT_EQ(down.bytes, c.make);
    EXPECT_EQ(keys.key(c.code, c.key, false, false, frames.next()).bytes, c.brk);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyTable,
    testing::Values(
        KeyCase{"Esc", "Escape", "Escape", {0x01}, {0x81}},
        KeyCase{"Enter", "Enter", "Enter", {0x1C}, {0x9C}},
        KeyCase{"KeypadEnter", "NumpadEnter", "Enter", {0xE0, 0x1C}, {0xE0, 0x9C}},
        KeyCase{"GreyRight", "ArrowRight", "ArrowRight", {0xE0, 0x4D}, {0xE0, 0xCD}},
        KeyCase{"GreyUp", "ArrowUp", "ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
        // with Num Lock on the keypad says "8", and is still the keypad's up arrow
        KeyCase{"KeypadUp", "Numpad8", "8", {0x48}, {0xC8}},
        KeyCase{"KeypadLeftNoNumLock", "Numpad4", "ArrowLeft", {0x4B}, {0xCB}},
        KeyCase{"LeftAlt", "AltLeft", "Alt", {0x38}, {0xB8}},
        KeyCase{"RightAlt", "AltRight", "AltGraph", {0xE0, 0x38}, {0xE0, 0xB8}},
        KeyCase{"F1", "F1", "F1", {0x3B}, {0xBB}},
        KeyCase{"Space", "Space", " ", {0x39}, {0xB9}},
        KeyCase{"LetterUs", "KeyS", "s", {0x1F}, {0x9F}},
        KeyCase{"ShiftedLetter", "KeyS", "S", {0x1F}, {0x9F}},
        // AZERTY: the key in the US Q place shows A, and is the PC's A
        KeyCase{"LetterByLayout", "KeyQ", "a", {0x1E}, {0x9E}},
        // Dvorak: the US S place shows O
        KeyCase{"LetterOnPunctuationPlace", "Semicolon", "s", {0x1F}, {0x9F}},
        // a letter the PC has no code for keeps the key's position
        KeyCase{"NonAsciiLetter", "KeyQ", "\xC3\xA9", {0x10}, {0x90}},
        KeyCase{"Digit", "Digit1", "1", {0x02}, {0x82}},
        KeyCase{"Period", "Period", ".", {0x34}, {0xB4}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(WebKeyboard, ARepeatSendsMakesAndTheLayoutChangingUnderAHeldKeyKeepsItsCode) {
    WebKeyboard keys;
    Frames f;
    EXPECT_EQ(keys.key("KeyQ", "a", true, false, f.next()).bytes, (Bytes{0x1E}));
    EXPECT_EQ(keys.key("KeyQ", "a", true, true, f.next()).bytes, (Bytes{0x1E}));
    EXPECT_EQ(keys.key("KeyQ", "q", false, false, f.next()).bytes, (Bytes{0x9E}));
}

TEST(WebKeyboard, F12IsAShotOncePerPressAndNeverReachesTheMachine) {
    WebKeyboard keys;
    Frames f;
    const WebKeyboard::Result first = keys.key("F12", "F12", true, false, f.next());
    EXPECT_EQ(first.action, WebKeyboard::Action::save_shot);
    EXPECT_TRUE(first.bytes.empty());
    EXPECT_EQ(keys.key("F12", "F12", true, true, f.next()).action, WebKeyboard::Action::none);  // its repeat
    EXPECT_TRUE(keys.key("F12", "F12", false, false, f.next()).bytes.empty());
    EXPECT_TRUE(keys.release_all(SECOND).empty());
}

TEST(WebKeyboard, KeysTheProgramNeverReadsStayTheBrowsers) {
    WebKeyboard keys;
    for (const char* code : {"F5", "F11", "PrintScreen", "Pause", "AudioVolumeUp"}) {
        EXPECT_EQ(keys.key(code, code, true, false, 0).action, WebKeyboard::Action::none) << code;
        EXPECT_FALSE(web_key_taken(code, code, false, false, false)) << code;
    }
}

// Which presses are the page's and which the browser's, whatever the key.
TEST(WebKeyboard, CtrlMetaAndAltArrowsAreTheBrowsersTheProgramsKeysThePages) {
    struct Row {
        const char* name;
        const char* code;
        const char* key;
        bool ctrl, alt, meta;
        bool taken;
    };
    const Row rows[] = {
        {"Alt+X quits the program", "KeyX", "x", false, true, false, true},
        {"Alt itself", "AltLeft", "Alt", false, true, false, true},
        {"Alt+Enter", "Enter", "Enter", false, true, false, true},
        {"a letter", "KeyL", "l", false, false, false, true},
        {"F1", "F1", "F1", false, false, false, true},
        {"F12, the shot", "F12", "F12", false, false, false, true},
        {"Alt+Left: back", "ArrowLeft", "ArrowLeft", false, true, false, false},
        {"Alt+Right: forward", "ArrowRight", "ArrowRight", false, true, false, false},
        {"Ctrl+R: reload", "KeyR", "r", true, false, false, false},
        {"Ctrl+L: the address bar", "KeyL", "l", true, false, false, false},
        {"Ctrl+F: find", "KeyF", "f", true, false, false, false},
        {"Ctrl++: zoom", "Equal", "+", true, false, false, false},
        {"Ctrl itself", "ControlLeft", "Control", true, false, false, false},
        {"Ctrl+Alt+X", "KeyX", "x", true, true, false, false},
        {"Meta+L", "KeyL", "l", false, false, true, false},
        {"F5: reload", "F5", "F5", false, false, false, false},
        {"Alt+F5", "F5", "F5", false, true, false, false},
        {"a plain Left stays the program's", "ArrowLeft", "ArrowLeft", false, false, false, true},
    };
    for (const Row& r : rows) EXPECT_EQ(web_key_taken(r.code, r.key, r.ctrl, r.alt, r.meta), r.taken) << r.name;
}

TEST(WebKeyboard, AnUpWithoutItsDownSendsNothing) {
    WebKeyboard keys;
    EXPECT_EQ(keys.key("KeyS", "s", false, false, 0).action, WebKeyboard::Action::none);
}

TEST(WebKeyboard, ReleaseAllBreaksEveryHeldKeyOnce) {
    WebKeyboard keys;
    keys.key("ArrowLeft", "ArrowLeft", true, false, 0);
    keys.key("AltLeft", "Alt", true, false, 0);
    keys.key("KeyX", "x", true, false, 0);
    const Bytes released = keys.release_all(SECOND);
    // every key once, each with its prefix; the order is the tracker's own
    EXPECT_EQ(released.size(), 4u);
    for (const Bytes& brk : {Bytes{0xE0, 0xCB}, Bytes{0xB8}, Bytes{0xAD}}) {
        EXPECT_NE(std::search(released.begin(), released.end(), brk.begin(), brk.end()), released.end());
    }
    EXPECT_TRUE(keys.release_all(SECOND).empty());
    EXPECT_EQ(keys.key("KeyX", "x", false, false, SECOND).action, WebKeyboard::Action::none);
}

// The browser's keys through the tracker, as the page runs it: events at time
// points, and at each one what is due goes out.
struct Moment {
    const char* code;  // null: only a time point
    const char* key;
    bool down;
    MachineTime at;
    Bytes bytes;  // what goes to the keyboard controller then
};

struct Script {
    const char* name;
    std::vector<Moment> moments;
};

constexpr std::uint8_t E0 = 0xE0;

TEST(WebKeyboard, TapsAndShiftStepsKeepToRefreshes) {
    const Script scripts[] = {
        {"a tap within one refresh is held for that refresh",
         {{"KeyS", "s", true, 0, {0x1F}},
          {"KeyS", "s", false, 0, {}},
          {nullptr, nullptr, false, 14 * MS, {}},
          {nullptr, nullptr, false, 15 * MS, {0x9F}}}},
        {"Shift+ArrowRight is one step however long it is held",
         {{"ShiftLeft", "Shift", true, 0, {0x2A}},
          {"ArrowRight", "ArrowRight", true, 10 * MS, {E0, 0x4D}},
          {nullptr, nullptr, false, 25 * MS, {E0, 0xCD}},
          {"ArrowRight", "ArrowRight", false, 200 * MS, {}},
          {nullptr, nullptr, false, 214 * MS, {}}}},
        {"Shift+Numpad4 with Num Lock on steps too, at the typematic rate when held",
         {{"ShiftRight", "Shift", true, 0, {0x36}},
          {"Numpad4", "4", true, 0, {0x4B}},
          {nullptr, nullptr, false, 20 * MS, {0xCB}},
          {nullptr, nullptr, false, TYPEMATIC_DELAY, {0x4B}},
          {nullptr, nullptr, false, TYPEMATIC_DELAY + 15 * MS, {0xCB}}}},
    };
    for (const Script& script : scripts) {
        WebKeyboard keys;
        for (std::size_t i = 0; i < script.moments.size(); ++i) {
            const Moment& m = script.moments[i];
            Bytes out;
            if (m.code != nullptr) out = keys.key(m.code, m.key, m.down, false, m.at).bytes;
            const Bytes due = keys.due(m.at);
            out.insert(out.end(), due.begin(), due.end());
            EXPECT_EQ(out, m.bytes) << script.name << ", moment " << i + 1;
        }
    }
}

TEST(WebKeyboard, ABlurLetsGoOfEveryKeyATapAfterItsRefresh) {
    WebKeyboard keys;
    keys.key("KeyS", "s", true, false, 0);
    keys.key("KeyS", "s", false, false, 0);  // its break held back
    keys.key("ShiftLeft", "Shift", true, false, 0);
    keys.key("ArrowUp", "ArrowUp", true, false, 0);
    EXPECT_EQ(keys.due(0), (Bytes{E0, 0x48}));
    EXPECT_EQ(keys.next_due(), break_due(0));
    // A blur at once, with the keys that came before it: each is still seen once.
    EXPECT_EQ(keys.release_all(0), Bytes{});
    const Bytes released = keys.due(break_due(0));
    EXPECT_EQ(released.size(), 4u);
    for (const Bytes& brk : {Bytes{0x9F}, Bytes{0xAA}, Bytes{E0, 0xC8}}) {
        EXPECT_NE(std::search(released.begin(), released.end(), brk.begin(), brk.end()), released.end());
    }
    EXPECT_EQ(keys.due(SECOND), Bytes{});
    EXPECT_EQ(keys.next_due(), INT64_MAX);
}
}  // namespace
