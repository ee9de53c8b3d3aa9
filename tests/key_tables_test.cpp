// The program's keyboard handler: what each byte from the keyboard controller does
// to the two tables, and the hand-over of the keyboard to the console and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/keyboard.h"
#include "input/scan_codes.h"
#include "platform/services.h"
#include "support/test_host.h"

namespace {
struct Entry {
    std::uint8_t code;
    int held;
    int pressed;
};

struct ByteCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<Entry> expected;
};

class KeyboardIsr : public ::testing::TestWithParam<ByteCase> {};

TEST_P(KeyboardIsr, UpdatesTheTables) {
    TestHost host;
    install_keyboard();
    host.post_now(GetParam().bytes);
    poll_point();
    for (const Entry& e : GetParam().expected) {
        EXPECT_EQ(held[e.code], e.held) << "held " << std::hex << int(e.code);
        EXPECT_EQ(pressed[e.code], e.pressed) << "pressed " << std::hex << int(e.code);
    }
    remove_keyboard();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardIsr,
    ::testing::Values(
        ByteCase{"make", {0x1C}, {{0x1C, 1, 1}}},
        ByteCase{"make_then_break", {0x1C, 0x9C}, {{0x1C, 0, 1}}},
        ByteCase{"repeat_latches_once", {0x39, 0x39, 0x39}, {{0x39, 1, 1}}},
        ByteCase{"break_without_make", {0x9F}, {{0x1F, 0, 0}}},
        ByteCase{"grey_arrow_is_keypad_arrow", {0xE0, 0x48}, {{KEY_UP, 1, 1}, {0x60, 0, 0}}},
        ByteCase{"grey_arrow_break", {0xE0, 0x48, 0xE0, 0xC8}, {{KEY_UP, 0, 1}}},
        ByteCase{"right_alt_is_alt", {0xE0, 0x38}, {{KEY_ALT, 1, 1}}},
        ByteCase{"keypad_enter_is_enter", {0xE0, 0x1C}, {{KEY_ENTER, 1, 1}}},
        ByteCase{"alt_and_x_in_either_order", {0x2D, 0x38}, {{KEY_X, 1, 1}, {KEY_ALT, 1, 1}}}),
    [](const ::testing::TestParamInfo<ByteCase>& info) { return info.param.name; });

TEST(KeyTables, APressStaysLatchedUntilConsumedAndANewPressLatchesAgain) {
    TestHost host;
    install_keyboard();
    host.post_now({0x26});
    poll_point();
    pressed[KEY_L] = 0;  // a loop consumes it
    host.post_now({0x26, 0x26});  // auto-repeat while still down
    poll_point();
    EXPECT_EQ(pressed[KEY_L], 0);
    host.post_now({0xA6, 0x26});  // released and pressed again
    poll_point();
    EXPECT_EQ(pressed[KEY_L], 1);
    remove_keyboard();
}

TEST(KeyTables, InstallClearsBothTablesAndAHeldKeyCountsAgainAtItsNextRepeat) {
    TestHost host;
    install_keyboard();
    host.post_now({0x1C, 0x39});
    poll_point();
    remove_keyboard();
    install_keyboard();
    for (int code = 0; code < 128; ++code) {
        ASSERT_EQ(held[code], 0);
        ASSERT_EQ(pressed[code], 0);
    }
    host.post_now({0x1C});  // Enter was never released: its auto-repeat is a fresh press
    poll_point();
    EXPECT_EQ(held[KEY_ENTER], 1);
    EXPECT_EQ(pressed[KEY_ENTER], 1);
    remove_keyboard();
}

TEST(KeyTables, RemoveGivesTheKeyboardBackToTheConsole) {
    TestHost host;
    const InterruptHandler system_handler = get_interrupt_vector(9);
    install_keyboard();
    EXPECT_EQ(old_keyboard_vector, system_handler);
    EXPECT_EQ(get_interrupt_vector(9), keyboard_isr);
    // typed while the program's handler is in place: nothing reaches the console
    host.post_now({0x10, 0x90, 0x1C, 0x9C});
    poll_point();
    remove_keyboard();
    EXPECT_EQ(get_interrupt_vector(9), system_handler);
    const std::uint8_t held_enter = held[KEY_ENTER];
    // typed with the handler removed: "hi" and Enter reach word input, the tables stay
    host.post_at(machine_now() + 5 * MS, {0x23, 0xA3, 0x17, 0x97, 0x1C, 0x9C});
    std::string word;
    read_word(word);
    EXPECT_EQ(word, "hi");
    EXPECT_EQ(held[KEY_ENTER], held_enter);
    EXPECT_EQ(pressed[0x23], 0);
}
}  // namespace
