// The hosts' lines about files: what a user reads in the terminal, the window's
// title or the page.
#include "platform/host_support/file_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// Width and height come first as 16-bit values, low byte first: 3, 0 is 3 and 2, 0 is 2. The six
// pixels after them bring the size to the 10 bytes that the saved line reports.
const std::uint8_t SPRITE_3X2[] = {3, 0, 2, 0, 1, 2, 3, 4, 5, 6};
// 0xFC, 0xFF reads as 0xFFFC, which is -4 as a signed 16-bit value. The expected line for these
// bytes gives the byte count and no dimensions.
const std::uint8_t SIZE_ONLY[] = {0, 0, 0xFC, 0xFF};  // a box of 0 by -4 saves its header alone

struct NoticeCase {
    const char* name;
    FileEvent event;
    const char* line;
};
}  // namespace

TEST(FileNotices, FileEventsReadAsAUserWantsThem) {
    // Relative paths are resolved against the /home/u/run passed below, so "../flat.spr" is
    // reported in /home/u. An opened file's folder is named only when it differs from that one,
    // while the name stays as typed, backslash and capitals included. A colour count above 256
    // replaces the system's error text, so EINVAL never shows in those two lines.
    const NoticeCase cases[] = {
        {"a picture in the current folder", {.kind = FileEvent::Kind::opened, .name = "sheet.pcx", .path = "sheet.pcx"},
         "opened sheet.pcx"},
        {"a picture in a folder typed with it",
         {.kind = FileEvent::Kind::opened, .name = "art\\SHEET.PCX", .path = "art/sheet.pcx"},
         "opened art\\SHEET.PCX from /home/u/run/art"},
        {"a picture found in a data folder",
         {.kind = FileEvent::Kind::opened, .name = "yard.pcx", .path = "/usr/share/kelmosa/yard.pcx"},
         "opened yard.pcx from /usr/share/kelmosa"},
        {"a name that does not open",
         {.kind = FileEvent::Kind::not_opened, .name = "nosuch.pcx", .path = "nosuch.pcx", .error = ENOENT},
         "cannot open nosuch.pcx: No such file or directory"},
        {"a picture of more colours than the screen's",
         {.kind = FileEvent::Kind::not_opened, .name = "photo.png", .path = "photo.png", .error = EINVAL,
          .colours = 3412},
         "photo.png has 3,412 colours; KELMOSA shows up to 256: see kelmosa-cut remap"},
        {"a photograph's millions", {.kind = FileEvent::Kind::not_opened, .name = "a.png", .error = EINVAL,
                                     .colours = 1234567},
         "a.png has 1,234,567 colours; KELMOSA shows up to 256: see kelmosa-cut remap"},
        {"a sprite saved",
         {.kind = FileEvent::Kind::saved, .name = "cut.spr", .path = "cut.spr", .content = SPRITE_3X2,
          .bytes = sizeof SPRITE_3X2},
         "saved cut.spr (3x2, 10 bytes) in /home/u/run"},
        {"a box below 1 saves its size alone",
         {.kind = FileEvent::Kind::saved, .name = "flat.spr", .path = "../flat.spr", .content = SIZE_ONLY,
          .bytes = sizeof SIZE_ONLY},
         "saved flat.spr (4 bytes) in /home/u"},
        {"a save that cannot be created",
         {.kind = FileEvent::Kind::not_saved, .name = "nodir/cut.spr", .path = "nodir/cut.spr", .error = ENOENT},
         "cannot save nodir/cut.spr: No such file or directory"},
        {"a save cut short", {.kind = FileEvent::Kind::not_saved, .name = "cut.spr", .path = "cut.spr", .error = ENOSPC},
         "cannot save cut.spr: No space left on device"},
    };
    for (const NoticeCase& c : cases) {
        // the folder a line ends with as the system writes it: "\" between its names
        // on Windows
        std::string line = c.line;
        // A failed find gives npos, the largest size_t, so the smaller of the two positions is the
        // marker that is present. With neither, the loop below never runs, and "nodir/cut.spr" in
        // a failed save keeps its slash on every system.
        const std::size_t from = line.find(" from ");
        const std::size_t in = line.find(") in ");
        for (std::size_t k = std::min(from, in); k < line.size(); ++k) {
            if (line[k] == '/') line[k] = static_cast<char>(std::filesystem::path::preferred_separator);
        }
        // The case's name is printed on a mismatch, and EXPECT lets the remaining rows run.
        EXPECT_EQ(file_event_notice(c.event, "/home/u/run"), line) << c.name;
    }
}

TEST(FileNotices, MissingTitleFilesAreOneLineAndShotsNameTheirPath) {
    // With nothing missing the notice is an empty string, not a heading without names.
    EXPECT_EQ(missing_title_notice({}, "/home/u"), "");
    EXPECT_EQ(missing_title_notice({"kelmosa.vek", "dog1.spr"}, "/home/u, /usr/share/kelmosa"),
              "title files missing in /home/u, /usr/share/kelmosa: kelmosa.vek, dog1.spr");
    EXPECT_EQ(shot_notice("/home/u/kelmosa-004.png", true, 0), "screenshot saved as /home/u/kelmosa-004.png");
    EXPECT_EQ(shot_notice("/home/u/kelmosa-004.png", false, EACCES),
              "cannot save the screenshot /home/u/kelmosa-004.png: Permission denied");
    // An empty path stands for no name being left; the error is 0 here, so no system text is
    // added.
    EXPECT_EQ(shot_notice("", false, 0), "no free kelmosa-NNN.png name left for a screenshot");
}
