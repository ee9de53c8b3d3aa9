// Where the desktop entry starts KELMOSA: the pictures folder as user-dirs.dirs or
// the environment names it, else the home folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/entry/pictures_folder.h"

namespace {
// One call and its answer. A null environment or home stands for a variable that is not set, and
// empty user_dirs for a missing file, so the result does not depend on the machine the test runs
// on.
struct Case {
    const char* what;
    std::string user_dirs;
    const char* environment;
    const char* home;
    std::string expected;
};

TEST(PicturesFolder, FromUserDirsTheEnvironmentOrHome) {
    // $HOME is replaced in the environment's value as well as in the file's, and a relative value
    // is dropped rather than joined to home: "Pictures" gives /home/u, not /home/u/Pictures.
    const std::vector<Case> cases = {
        {"the file's $HOME form", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr,
         "/home/u", "/home/u/Bilder"},
        {"an absolute path, with a comment and spaces around", "# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"/srv/pics\"  \n",
         nullptr, "/home/u", "/srv/pics"},
        {"the file wins over the environment", "XDG_PICTURES_DIR=\"$HOME/P\"\n", "/env/pics", "/home/u", "/home/u/P"},
        {"no file: the environment", "", "$HOME/Pics", "/home/u", "/home/u/Pics"},
        {"no setting: home", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", nullptr, "/home/u", "/home/u"},
        {"a relative value is not a folder: home", "XDG_PICTURES_DIR=\"Pictures\"\n", nullptr, "/home/u", "/home/u"},
        {"no setting and no home", "", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictures_folder(c.user_dirs, c.environment, c.home), c.expected) << c.what;
    }
}
}  // namespace
