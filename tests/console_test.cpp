// Word input through the console: words, lines, editing and echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/services.h"
#include "support/test_host.h"

namespace {
// Scan codes that type `text` on a US keyboard, as the script's `type` does; a
// \b in it is a tap of Backspace.
std::vector<std::uint8_t> typed(const std::string& text) {
    // The text is cut at each \b. The pieces between go through the script parser, and the
    // Backspace bytes are added by hand. For "nax\b\bme" that makes "nax", two taps, then "me".
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\b', start);
        const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        // Two \b in a row, or one at either end of the text, leave an empty piece with nothing to
        // parse.
        if (!part.empty()) {
            std::vector<ScriptCommand> commands;
            std::string error;
            EXPECT_TRUE(parse_script("type " + part + "\n", commands, error)) << error;
            bytes.insert(bytes.end(), commands.at(0).bytes.begin(), commands.at(0).bytes.end());
        }
        if (end == std::string::npos) return bytes;
        // Key down, then key up, which is the same code with the top bit set.
        bytes.push_back(0x0E);
        bytes.push_back(0x8E);
        start = end + 1;
    }
}

// Posts the keys one MS from now, then reads `count` words. The time is counted from
// machine_now(), so a second call in the same test still posts into the future.
std::vector<std::string> read_words(TestHost& host, const std::string& text, int count) {
    host.post_at(machine_now() + MS, typed(text));
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        std::string w;
        read_word(w);
        words.push_back(w);
    }
    return words;
}

// One typed text and the words it must yield. In `typed`, \\n is a backslash and an n, which the
// script parser turns into Enter; a real line break would end the script's command early.
struct WordCase {
    const char* name;
    const char* typed;
    std::vector<std::string> words;
};

class ConsoleWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(ConsoleWords, AreHandedOutOneAtATime) {
    TestHost host;
    set_video_mode(MODE_13H);
    const WordCase& c = GetParam();
    // As many words are read as the case expects, so the typed text must supply at least that
    // many.
    EXPECT_EQ(read_words(host, c.typed, static_cast<int>(c.words.size())), c.words);
}

// In "nax\b\bme" the two taps remove x and a, leaving "nme". Backspace on an empty line must do
// nothing, and blank lines must not count as words. A backslash is doubled in the typed text
// because the parser reads it as an escape, but stands once in the expected word.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleWords,
    ::testing::Values(
        WordCase{"one_word", "pic.pcx\\n", {"pic.pcx"}},
        WordCase{"several_words_on_a_line", "a.pcx b.spr  c\\n", {"a.pcx", "b.spr", "c"}},
        WordCase{"blank_lines_and_spaces_first", "\\n   \\n\t  name\\n", {"name"}},
        WordCase{"backspace_edits", "nax\b\bme\\n", {"nme"}},
        WordCase{"backspace_on_empty_line", "\b\bok\\n", {"ok"}},
        WordCase{"words_across_lines", "one\\ntwo\\n", {"one", "two"}},
        WordCase{"shifted_characters", "Dog_1.SPR\\n", {"Dog_1.SPR"}},
        // typed by the script's keys, read back by the system's keyboard handler
        WordCase{"every_printable_character",
                 "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\\n",
                 {"!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"}},
        WordCase{"long_word", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123456789\\n",
                 {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123456789"}}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; });

TEST(Console, TheRestOfALineWaitsWithoutNewTyping) {
    TestHost host;
    set_video_mode(MODE_13H);
    EXPECT_EQ(read_words(host, "first second\\n", 1), std::vector<std::string>{"first"});
    // The first read took the whole line in, so "second" is already there and the clock must stand
    // still while it is handed out.
    const MachineTime before = machine_now();
    std::string w;
    read_word(w);
    EXPECT_EQ(w, "second");
    EXPECT_EQ(machine_now(), before);  // no wait for typing
    EXPECT_EQ(events_starting(host.events, "word"),
              (std::vector<std::string>{"word \"first\"", "word \"second\""}));
}

TEST(Console, TypedCharactersEchoAtTheTextCursor) {
    TestHost host;
    set_video_mode(MODE_13H);
    set_text_cursor(10, 12);
    EXPECT_EQ(read_words(host, "ab\b\\n", 1), std::vector<std::string>{"a"});
    // Columns and rows count from 1 and a cell is 8x8 pixels. Cell (10, 12) starts at x = 72, y =
    // 88, which is byte 88 * 320 + 72 = 28232. Any pixel that is not 0 counts as ink.
    const auto cell_has_ink = [](int column, int row) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (video_memory[((row - 1) * 8 + y) * 320 + (column - 1) * 8 + x] != 0) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(cell_has_ink(10, 12));   // the 'a'
    EXPECT_FALSE(cell_has_ink(11, 12));  // the 'b', rubbed out by Backspace
}

TEST(Console, TextFromTheHostsLayoutReachesTheConsole) {
    TestHost host;
    set_video_mode(MODE_13H);
    machine_attach(&host, TypedText::from_host);
    host.post_at(MS, {0x1E, 0x9E});  // a key whose character comes as text
    host.post_text_at(MS, "\xC3 z\xE9");
    // Enter still arrives as a key and ends the line, even though characters now come as text.
    host.post_at(2 * MS, {0x1C, 0x9C});
    std::string w;
    read_word(w);
    EXPECT_EQ(w, "z");  // non-ASCII dropped, the key's own translation off
}
}  // namespace
