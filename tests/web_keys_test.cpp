// The browser's key events as PC scan codes: positions, the layout's letters, E0h
// prefixes, repeats, F12 kept for shots, and release on blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/web_keys.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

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
    const WebKeyboard::Result down = keys.key(c.code, c.key, true);
    EXPECT_EQ(down.action, WebKeyboard::Action::post);
    EXPECT_TRUE(web_key_taken(c.code, c.key, false, false));
    EXPECT_EQ(down.bytes, c.make);
    EXPECT_EQ(keys.key(c.code, c.key, false).bytes, c.brk);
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
    EXPECT_EQ(keys.key("KeyQ", "a", true).bytes, (Bytes{0x1E}));
    EXPECT_EQ(keys.key("KeyQ", "a", true).bytes, (Bytes{0x1E}));
    EXPECT_EQ(keys.key("KeyQ", "q", false).bytes, (Bytes{0x9E}));
}

TEST(WebKeyboard, F12IsAShotOncePerPressAndNeverReachesTheMachine) {
    WebKeyboard keys;
    const WebKeyboard::Result first = keys.key("F12", "F12", true);
    EXPECT_EQ(first.action, WebKeyboard::Action::save_shot);
    EXPECT_TRUE(first.bytes.empty());
    EXPECT_EQ(keys.key("F12", "F12", true).action, WebKeyboard::Action::none);  // its repeat
    EXPECT_TRUE(keys.key("F12", "F12", false).bytes.empty());
    EXPECT_TRUE(keys.release_all().empty());
}

TEST(WebKeyboard, KeysTheProgramNeverReadsStayTheBrowsersUnlessWithCtrlOrAlt) {
    WebKeyboard keys;
    for (const char* code : {"F5", "F11", "PrintScreen", "Pause", "AudioVolumeUp"}) {
        EXPECT_EQ(keys.key(code, code, true).action, WebKeyboard::Action::none) << code;
        EXPECT_FALSE(web_key_taken(code, code, false, false)) << code;
        EXPECT_TRUE(web_key_taken(code, code, true, false)) << code;
        EXPECT_TRUE(web_key_taken(code, code, false, true)) << code;
    }
    EXPECT_TRUE(web_key_taken("F12", "F12", false, false));
}

TEST(WebKeyboard, AnUpWithoutItsDownSendsNothing) {
    WebKeyboard keys;
    EXPECT_EQ(keys.key("KeyS", "s", false).action, WebKeyboard::Action::none);
}

TEST(WebKeyboard, ReleaseAllBreaksEveryHeldKeyOnce) {
    WebKeyboard keys;
    keys.key("ArrowLeft", "ArrowLeft", true);
    keys.key("AltLeft", "Alt", true);
    keys.key("KeyX", "x", true);
    const Bytes released = keys.release_all();
    // every key once, each with its prefix; the order is the tracker's own
    EXPECT_EQ(released.size(), 4u);
    for (const Bytes& brk : {Bytes{0xE0, 0xCB}, Bytes{0xB8}, Bytes{0xAD}}) {
        EXPECT_NE(std::search(released.begin(), released.end(), brk.begin(), brk.end()), released.end());
    }
    EXPECT_TRUE(keys.release_all().empty());
    EXPECT_EQ(keys.key("KeyX", "x", false).action, WebKeyboard::Action::none);
}
}  // namespace
