// Where a name is read from: the current folder first, as typed and then without
// regard to case, then the data folders in order; and which data folders those are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/data_folders.h"
#include "platform/services.h"
#include "support/run_binary.h"
#include "support/test_host.h"

namespace {
namespace fs = std::filesystem;

// One set of sources and the exact list it must give. The lists are compared whole, so a folder
// too many, too few or out of order fails the case.
struct FolderListCase {
    const char* what;
    DataFolderSources sources;
    std::vector<std::string> expected;
};

// Stands in for the environment: a null pointer is a variable that is not set, "" one that is set
// to nothing. $KELMOSA_DATA_FOLDERS is left unset here, since it would replace all the others; the
// start folder is fixed, so a relative $KELMOSA_DATA has a known result.
DataFolderSources sources(const char* kelmosa_data, const char* xdg_home, const char* xdg_dirs, const char* home,
                          std::string executable, std::string compiled_in) {
    DataFolderSources s;
    s.kelmosa_data = kelmosa_data;
    s.xdg_data_home = xdg_home;
    s.xdg_data_dirs = xdg_dirs;
    s.home = home;
    s.executable = std::move(executable);
    s.start_folder = "/started/here";
    s.compiled_in = std::move(compiled_in);
    return s;
}

TEST(DataFolderList, OrderDefaultsAndOddValues) {
    // The program's own share folder is found from the executable: /opt/km/bin/kelmosa gives
    // /opt/km/share/kelmosa. Note the difference between an empty and a relative XDG_DATA_HOME:
    // the empty one falls back to .local/share under HOME, the relative one is dropped with no
    // fallback. In the last case /usr/share/kelmosa is reached through the executable,
    // XDG_DATA_DIRS and the compiled-in folder, and keeps the first of these places.
    const std::vector<FolderListCase> cases = {
        {"every source set, in the documented order",
         sources("/k", "/h", "/a:/b", "/home/u", "/opt/km/bin/kelmosa", "/c"),
         {"/k", "/opt/km/share/kelmosa", "/h/kelmosa", "/a/kelmosa", "/b/kelmosa", "/c"}},
        {"nothing set: the desktop's defaults, then the compiled-in folder",
         sources(nullptr, nullptr, nullptr, nullptr, "", "/c"),
         {"/usr/local/share/kelmosa", "/usr/share/kelmosa", "/c"}},
        {"no XDG_DATA_HOME: the one under HOME",
         sources(nullptr, nullptr, "/a", "/home/u/", "", ""),
         {"/home/u/.local/share/kelmosa", "/a/kelmosa"}},
        {"empty values count as unset",
         sources("", "", "", "/home/u", "", ""),
         {"/home/u/.local/share/kelmosa", "/usr/local/share/kelmosa", "/usr/share/kelmosa"}},
        {"a relative KELMOSA_DATA is taken from where KELMOSA was started",
         sources("art", "/h", "/a", nullptr, "", ""),
         {"/started/here/art", "/h/kelmosa", "/a/kelmosa"}},
        {"relative and empty desktop folders are ignored; trailing slashes dropped",
         sources("/k/", "relative", "::rel:/a/:", "/home/u", "", ""),
         {"/k", "/a/kelmosa"}},
        {"a folder reached twice is searched once, at its first place",
         sources(nullptr, "/h", "/usr/share:/h", nullptr, "/usr/bin/kelmosa", "/usr/share/kelmosa"),
         {"/usr/share/kelmosa", "/h/kelmosa"}},
    };
    for (const FolderListCase& c : cases) {
        EXPECT_EQ(data_folders(c.sources), c.expected) << c.what;
    }
}

// $KELMOSA_DATA_FOLDERS, with every other source set as well.
TEST(DataFolderList, KelmosaDataFoldersReplacesTheWholeList) {
    // Here "" is not the same as unset, unlike the other variables: it gives an empty list, not
    // the usual one. The last case traced: art becomes /started/here/art, the empty part goes, /x
    // stays, the second art is a repeat, and the part after the last colon is empty.
    const struct {
        const char* what;
        const char* folders;
        std::vector<std::string> expected;
    } cases[] = {
        {"its folders in order, and nothing else", "/x:/y/", {"/x", "/y"}},
        {"set to nothing: no data folder at all", "", {}},
        {"relative ones from where KELMOSA was started; empty ones and repeats dropped", "art::/x:art:",
         {"/started/here/art", "/x"}},
    };
    for (const auto& c : cases) {
        // The other sources stay filled in, so a folder from one of them would show up as an extra
        // entry.
        DataFolderSources s = sources("/k", "/h", "/a", "/home/u", "/opt/km/bin/kelmosa", "/c");
        s.kelmosa_data_folders = c.folders;
        EXPECT_EQ(data_folders(s), c.expected) << c.what;
    }
}

// The same rules as the Windows build takes its sources: ";" between a list's
// folders, a drive's letter makes a folder absolute, and no /usr.
TEST(DataFolderList, WindowsListsAndDrives) {
    const struct {
        const char* what;
        const char* folders;  // $KELMOSA_DATA_FOLDERS, or null
        const char* xdg_dirs;
        std::vector<std::string> expected;
    } cases[] = {
        {"the program's share folder beside bin, and no /usr without XDG_DATA_DIRS", nullptr, nullptr,
         {"C:/KELMOSA/share/kelmosa"}},
        {"desktop folders with drives count, a relative one does not", nullptr, "D:\\data\\;relative;E:/more",
         {"C:/KELMOSA/share/kelmosa", "D:\\data/kelmosa", "E:/more/kelmosa"}},
        {"a drive's top folder keeps its backslash", nullptr, "F:\\", {"C:/KELMOSA/share/kelmosa", "F:\\/kelmosa"}},
        {"KELMOSA_DATA_FOLDERS split at ';', a drive's colon kept", "C:\\art;D:\\more\\;art", nullptr,
         {"C:\\art", "D:\\more", "C:\\started\\here/art"}},
    };
    for (const auto& c : cases) {
        // Built by hand because sources() fixes a Unix start folder. HOME and XDG_DATA_HOME stay
        // unset, so they add nothing to the expected lists.
        DataFolderSources s;
        s.kelmosa_data_folders = c.folders;
        s.xdg_data_dirs = c.xdg_dirs;
        s.executable = "C:/KELMOSA/bin/kelmosa.exe";
        s.start_folder = "C:\\started\\here";
        // The separator and the default folders are plain data in the sources, which lets the
        // Windows rules be tested on a system of another kind. With the empty default, a null
        // XDG_DATA_DIRS adds no folder where the Unix list would add the two under /usr.
        s.list_separator = ';';
        s.default_data_dirs = "";
        EXPECT_EQ(data_folders(s), c.expected) << c.what;
    }
}

// The listed files are created, the typed name is opened from cwd, and the bytes that come back
// tell which file was read.
struct ReadCase {
    const char* what;
    std::vector<std::string> files;  // "FOLDER/NAME", FOLDER one of cwd, a, b
    bool with_folders;               // a and b are the data folders
    std::string typed;
    std::string read_from;           // the file whose bytes come back; "" for missing
};

TEST(ReadPath, CurrentFolderFirstThenTheDataFoldersInOrder) {
    // A folder is searched to the end, exact name and then other cases, before the next one is
    // tried; so a/PIC.PCX wins over b/pic.pcx for the typed pic.pcx. A typed name with a folder in
    // it, with either slash, is looked for from the current folder alone.
    const std::vector<ReadCase> cases = {
        {"in the current folder and a data folder: the current one", {"cwd/pic.pcx", "a/pic.pcx"}, true,
         "pic.pcx", "cwd/pic.pcx"},
        {"a case variant here beats the exact name in a data folder", {"cwd/pic.pcx", "a/PIC.PCX"}, true,
         "PIC.PCX", "cwd/pic.pcx"},
        {"only in a data folder", {"b/pic.pcx"}, true, "pic.pcx", "b/pic.pcx"},
        {"in both data folders: the first", {"a/pic.pcx", "b/pic.pcx"}, true, "pic.pcx", "a/pic.pcx"},
        {"a case variant in a data folder", {"a/Pic.Pcx"}, true, "PIC.pcx", "a/Pic.Pcx"},
        {"the first folder's case variant beats the second's exact name", {"a/PIC.PCX", "b/pic.pcx"}, true,
         "pic.pcx", "a/PIC.PCX"},
        {"nowhere", {"a/other.pcx"}, true, "pic.pcx", ""},
        {"no data folders set", {"a/pic.pcx"}, false, "pic.pcx", ""},
        {"a name with a folder in it is not looked for in the data folders", {"a/sub/pic.pcx"}, true,
         "sub/pic.pcx", ""},
        {"nor one with a DOS folder", {"a/sub/pic.pcx"}, true, "sub\\pic.pcx", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        // The three folders exist in every case, so a miss is a missing file and not a missing
        // folder.
        for (const char* folder : {"cwd", "a", "b"}) fs::create_directories(scratch.file(folder));
        for (const std::string& file : c.files) {
            // Needed for a/sub/pic.pcx, whose folder is not one of the three.
            fs::create_directories(fs::path(scratch.file(file)).parent_path());
            scratch.write_text(file, file);  // each file holds its own path
        }
        // A new host for each case starts with no events, which the count of one below relies on.
        TestHost host;
        set_data_folders(c.with_folders ? std::vector<std::string>{scratch.file("a"), scratch.file("b")}
                                        : std::vector<std::string>{});
        {
            // The inner block ends this object's life before the data folders are reset and the
            // scratch folder goes.
            CurrentFolder here(scratch.file("cwd"));
            FileHandle* file = open_file_read(c.typed.c_str());
            std::string bytes;
            if (file != nullptr) {
                // The longest content is the 13 bytes of a/sub/pic.pcx, so one read takes a file
                // whole. If the open fails, bytes stays empty, which is how a case writes a miss.
                char buffer[64];
                bytes.assign(buffer, read_file(file, buffer, sizeof buffer));
                close_file(file);
            }
            EXPECT_EQ(bytes, c.read_from);
        }
        // The list is held outside the test and would otherwise still point at this case's scratch
        // folder in the next one.
        set_data_folders({});
        // the trace names the file as typed, wherever it was found
        ASSERT_EQ(host.events.size(), 1u);
        // For example, typed PIC.PCX read from cwd/pic.pcx is traced as "open PIC.PCX ok".
        EXPECT_EQ(host.events[0], "open " + c.typed + (c.read_from.empty() ? " missing" : " ok"));
    }
}

TEST(ReadPath, ASaveGoesToTheCurrentFolderEvenWhenADataFolderHoldsTheName) {
    ScratchDir scratch;
    fs::create_directories(scratch.file("cwd"));
    fs::create_directories(scratch.file("a"));
    // Nine bytes against the five of "saved", so the size alone shows at the end whether the
    // installed file was written over.
    scratch.write_text("a/dog1.spr", "installed");
    TestHost host;
    set_data_folders({scratch.file("a")});
    {
        CurrentFolder here(scratch.file("cwd"));
        FileHandle* file = create_file("dog1.spr");
        ASSERT_NE(file, nullptr);
        write_file(file, "saved", 5);
        EXPECT_TRUE(close_file(file));
    }
    set_data_folders({});
    EXPECT_EQ(scratch.read("cwd/dog1.spr"), (std::vector<std::uint8_t>{'s', 'a', 'v', 'e', 'd'}));
    EXPECT_EQ(scratch.read("a/dog1.spr").size(), 9u);
}
}  // namespace

namespace {
// $KELMOSA_DATA_FOLDERS as the binary reads it: its folder answers, and $KELMOSA_DATA
// and the desktop's folders, which would answer otherwise, do not.
TEST(DataFolderList, TheBinaryReadsOnlyKelmosaDataFolders) {
    ScratchDir dir;
    // work is the current folder and stays empty, so a sprite that opens must have come from a
    // data folder.
    for (const char* folder : {"work", "listed", "other/kelmosa"}) fs::create_directories(dir.file(folder));
    dir.write_text("listed/dog1.spr", "found in the listed folder");
    // Two copies, because the variables are used differently: KELMOSA_DATA names the folder
    // itself, while the XDG folders have /kelmosa added. Whichever of them was wrongly searched
    // would find dog2.spr.
    dir.write_text("other/kelmosa/dog2.spr", "found beside it");
    dir.write_text("other/dog2.spr", "found beside it");
    const std::vector<std::string> env = {"KELMOSA_DATA_FOLDERS=" + dir.file("listed"),
                                          "KELMOSA_DATA=" + dir.file("other"), "XDG_DATA_HOME=" + dir.file("other"),
                                          "XDG_DATA_DIRS=" + dir.file("other")};
    // No key has to ask for the sprites: the title opens them by itself, so skipping it and
    // quitting is script enough.
    const RunResult run = run_kelmosa(dir, std::string(SKIP_TITLE) + QUIT, {"--dir", "work"}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> events = run.events();
    // The pair is needed: the first shows that the listed folder is searched, the second that
    // nothing beside it is.
    EXPECT_NE(std::find(events.begin(), events.end(), "open dog1.spr ok"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "open dog2.spr missing"), events.end());
}
}  // namespace
