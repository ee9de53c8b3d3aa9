// The file layer on Windows: what a save does to a read-only file, to one another
// handle holds, to long, UTF-8 and differently cased names, to links, devices and
// folders; what it leaves when abandoned or short of room; which left temporaries
// it removes; and that a read takes every byte as it is.
#include <gtest/gtest.h>

#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/file_open.h"
#include "platform/files/file_replace.h"
#include "platform/files/windows_names.h"
#include "support/full_disk_saves.h"
#include "support/write_forms.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

std::wstring wide(const std::string& utf8) {
    std::wstring out;
    EXPECT_TRUE(to_wide(utf8, out)) << utf8;
    return out;
}

// A folder of its own under the temporary folder (or under `root`), removed with
// what it holds.
struct Scratch {
    explicit Scratch(const std::string& root = {}) {
        std::string base = root;
        if (base.empty()) {
            wchar_t temp[MAX_PATH + 1];
            base = to_utf8(std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp)));
        }
        if (base.back() != '\\') base += '\\';
        for (unsigned k = 0;; ++k) {
            path = base + "kelmosa-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(k);
            if (CreateDirectoryW(wide(path).c_str(), nullptr)) break;
            if (GetLastError() != ERROR_ALREADY_EXISTS) {
                ADD_FAILURE() << "cannot make " << path;
                break;
            }
        }
    }
    ~Scratch() { remove_all(wide(path)); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string at(const std::string& name) const { return path + "\\" + name; }

    void write(const std::string& name, const Bytes& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
        const HANDLE file = CreateFileW(wide(at(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        DWORD wrote = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
        CloseHandle(file);
        ASSERT_EQ(wrote, bytes.size());
    }

    Bytes read(const std::string& name) const {
        const HANDLE file = CreateFileW(wide(at(name)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {'?', 'n', 'o', 'n', 'e'};
        Bytes out;
        std::uint8_t chunk[4096];
        DWORD got = 0;
        while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) out.insert(out.end(), chunk, chunk + got);
        CloseHandle(file);
        return out;
    }

    // The names in the folder, as the file system spells them.
    std::set<std::string> names(const std::string& folder = {}) const {
        std::set<std::string> out;
        WIN32_FIND_DATAW entry{};
        const HANDLE listing = FindFirstFileW(wide((folder.empty() ? path : at(folder)) + "\\*").c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE) return out;
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") out.insert(to_utf8(name));
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
        return out;
    }

    DWORD attributes(const std::string& name) const { return GetFileAttributesW(wide(at(name)).c_str()); }
    bool make_folder(const std::string& name) const { return CreateDirectoryW(wide(at(name)).c_str(), nullptr) != 0; }

    std::string path;

private:
    static void remove_all(const std::wstring& folder) {
        WIN32_FIND_DATAW entry{};
        const HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (listing != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring at = folder + L"\\" + name;
                SetFileAttributesW(at.c_str(), FILE_ATTRIBUTE_NORMAL);
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) remove_all(at);
                else DeleteFileW(at.c_str());
            } while (FindNextFileW(listing, &entry));
            FindClose(listing);
        }
        RemoveDirectoryW(folder.c_str());
    }
};

// The file's identity: the volume and the index in it.
std::string identity(const std::string& name) {
    const HANDLE file = CreateFileW(wide(name).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) return "?";
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
}

const Bytes OLD = {'O', 'L', 'D', '\r', '\n'};
// line ends, a Ctrl-Z and a 0: a file opened as text would change or stop at them
const Bytes NEW = {'n', '\r', '\n', '\n', 0x1A, 0, 'w', 0xFF};

// The UTF-8 name a user types for "picture, ä, Japan".
const std::string UTF8_NAME = "bild_\xc3\xa4_\xe6\x97\xa5\xe6\x9c\xac.png";

// Handles a case keeps open while it saves, closed at its end.
struct Held {
    std::vector<HANDLE> handles;
    ~Held() { close_all(); }
    void close_all() {
        for (HANDLE h : handles) CloseHandle(h);
        handles.clear();
    }
    void open(const std::string& name, DWORD share) {
        const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                        0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        handles.push_back(file);
    }
};

struct SaveCase {
    const char* what;
    std::function<void(const Scratch&, Held&)> before;
    std::string name;  // in the scratch folder
    int error;         // 0: saved
    std::function<void(const Scratch&)> after;
};

// A case is named by what it is, not dumped byte by byte.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.what; }

void nothing(const Scratch&, Held&) {}

// f.spr, held open by another program that shares it as `share` says.
std::function<void(const Scratch&, Held&)> old_file_held(DWORD share) {
    return [share](const Scratch& s, Held& held) {
        s.write("f.spr", OLD);
        held.open(s.at("f.spr"), share);
    };
}

void saved_as(const Scratch& s, const std::string& name, const std::set<std::string>& names) {
    EXPECT_EQ(s.read(name), NEW);
    EXPECT_EQ(s.names(), names);
}

void untouched(const Scratch& s, const std::string& name) {
    EXPECT_EQ(s.read(name), OLD);
    EXPECT_EQ(s.names(), std::set<std::string>{name});
}

// 250 characters: its temporary name is shortened, with a hash
const std::string LONG_BASE = std::string(246, 'l') + ".spr";

std::vector<SaveCase> save_cases() {
    return {
        {"new_name", nothing, "new.spr", 0, [](const Scratch& s) { saved_as(s, "new.spr", {"new.spr"}); }},
        {"replaced_keeps_its_marks", [](const Scratch& s, Held&) { s.write("f.spr", OLD, FILE_ATTRIBUTE_HIDDEN); },
         "f.spr", 0,
         [](const Scratch& s) {
             saved_as(s, "f.spr", {"f.spr"});
             EXPECT_NE(s.attributes("f.spr") & FILE_ATTRIBUTE_HIDDEN, 0u);
         }},
        // the read-only mark says: not to be changed; Windows refuses to replace it
        {"read_only_file", [](const Scratch& s, Held&) { s.write("f.spr", OLD, FILE_ATTRIBUTE_READONLY); }, "f.spr",
         EACCES, [](const Scratch& s) { untouched(s, "f.spr"); }},
        // a program that reads and writes the file, and lets others do so, but not
        // delete it: the file is written through the name, and stays the one it holds
        {"held_open_without_sharing_its_deletion",
         old_file_held(FILE_SHARE_READ | FILE_SHARE_WRITE),
         "f.spr", 0, [](const Scratch& s) { saved_as(s, "f.spr", {"f.spr"}); }},
        {"held_open_shared_with_nobody",
         old_file_held(0),
         "f.spr", EACCES,
         [](const Scratch& s) { EXPECT_EQ(s.names(), std::set<std::string>{"f.spr"}); }},
        {"held_open_shared_for_deleting_too",
         old_file_held(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
         "f.spr", 0, [](const Scratch& s) { saved_as(s, "f.spr", {"f.spr"}); }},
        // past the 260 characters of a plain path, old and new
        {"long_name_new", nothing, LONG_BASE, 0, [](const Scratch& s) { saved_as(s, LONG_BASE, {LONG_BASE}); }},
        {"long_name_replaced", [](const Scratch& s, Held&) { s.write(LONG_BASE, OLD); }, LONG_BASE, 0,
         [](const Scratch& s) { saved_as(s, LONG_BASE, {LONG_BASE}); }},
        {"utf8_name", nothing, UTF8_NAME, 0,
         [](const Scratch& s) {
             saved_as(s, UTF8_NAME, {UTF8_NAME});
             EXPECT_EQ(*s.names().begin(), to_utf8(L"bild_\u00e4_\u65e5\u672c.png"));
         }},
        {"utf8_name_replaced", [](const Scratch& s, Held&) { s.write(UTF8_NAME, OLD); }, UTF8_NAME, 0,
         [](const Scratch& s) { saved_as(s, UTF8_NAME, {UTF8_NAME}); }},
        // one file, however its name is cased
        {"other_case", [](const Scratch& s, Held&) { s.write("DOG1.SPR", OLD); }, "dog1.spr", 0,
         [](const Scratch& s) {
             EXPECT_EQ(s.read("DOG1.SPR"), NEW);
             EXPECT_EQ(s.names().size(), 1u);
         }},
        {"forward_slash", [](const Scratch& s, Held&) { s.make_folder("sub"); },
         "sub/f.spr", 0, [](const Scratch& s) { EXPECT_EQ(s.read("sub\\f.spr"), NEW); }},
        {"hard_link",
         [](const Scratch& s, Held&) {
             s.write("f.spr", OLD);
             ASSERT_TRUE(CreateHardLinkW(wide(s.at("other.spr")).c_str(), wide(s.at("f.spr")).c_str(), nullptr));
         },
         "f.spr", 0,
         [](const Scratch& s) {
             EXPECT_EQ(s.read("other.spr"), NEW);
             EXPECT_EQ(identity(s.at("f.spr")), identity(s.at("other.spr")));
             EXPECT_EQ(s.names(), (std::set<std::string>{"f.spr", "other.spr"}));
         }},
        {"folder", [](const Scratch& s, Held&) { s.make_folder("sub"); }, "sub", EISDIR,
         [](const Scratch& s) { EXPECT_EQ(s.names(), std::set<std::string>{"sub"}); }},
        {"folder_with_slash", [](const Scratch& s, Held&) { s.make_folder("sub"); },
         "sub\\", EISDIR, [](const Scratch& s) { EXPECT_EQ(s.names(), std::set<std::string>{"sub"}); }},
        {"missing_folder", nothing, "none\\f.spr", ENOENT,
         [](const Scratch& s) { EXPECT_TRUE(s.names().empty()); }},
        {"not_utf8", nothing, "bad\xff.spr", EILSEQ, [](const Scratch& s) { EXPECT_TRUE(s.names().empty()); }},
    };
}

class SaveCases : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveCases, SavedWholeOrAsItWas) {
    const SaveCase& c = GetParam();
    for (const Form form : FORMS) {
        SCOPED_TRACE(form_name(form));
        Scratch s;
        Held held;
        c.before(s, held);
        errno = 0;
        const std::size_t whole = write_in_form(form, {{s.at(c.name), NEW}});
        const int error = errno;
        EXPECT_EQ(whole, c.error == 0 ? 1u : 0u);
        if (c.error != 0) {
            EXPECT_EQ(error, c.error) << std::strerror(error);
        }
        held.close_all();
        c.after(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveCases, ::testing::ValuesIn(save_cases()),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.what); });

TEST(WindowsFiles, TheNullDeviceTakesASave) { EXPECT_TRUE(write_whole_file("NUL", NEW.data(), NEW.size())); }

TEST(WindowsFiles, AnAbandonedReplacementLeavesTheOldFileAndNothingElse) {
    Scratch s;
    s.write("old.spr", OLD);
    FileReplacement r;
    ASSERT_TRUE(replace_begin(s.at("old.spr"), r));
    ASSERT_EQ(_write(r.fd, "new bytes", 9), 9);
    replace_abandon(r);
    EXPECT_EQ(r.fd, -1);
    untouched(s, "old.spr");
}

// While a save writes, its new file is under a temporary name after the file it is
// for; the name is gone once the save is done.
TEST(WindowsFiles, TheNewFileIsBesideItsNameUntilItIsComplete) {
    Scratch s;
    s.write("dog1.spr", OLD);
    FileReplacement r;
    ASSERT_TRUE(replace_begin(s.at("dog1.spr"), r));
    ASSERT_FALSE(r.in_place);
    const std::set<std::string> names = s.names();
    ASSERT_EQ(names.size(), 2u);
    const std::string temporary = *names.begin();  // ".dog1..." sorts first
    EXPECT_EQ(temporary.rfind(".dog1.spr.kelmosa-", 0), 0u) << temporary;
    EXPECT_EQ(temporary.size(), std::string(".dog1.spr.kelmosa-").size() + 6);
    // held so that no cleaner can take it
    EXPECT_FALSE(DeleteFileW(wide(s.at(temporary)).c_str()));
    ASSERT_TRUE(replace_finish(r, NEW.data(), NEW.size()));
    saved_as(s, "dog1.spr", {"dog1.spr"});
}

// What a killed save leaves: its new file under a temporary name that carries the
// name it was for. The next save of that name removes it, but not one that a running
// save holds, nor a temporary of another name, nor a name of the user's that only
// looks alike, nor a folder. Names are compared as Windows compares them.
TEST(WindowsFiles, ASaveRemovesOnlyTheTemporariesItsOwnNameLeft) {
    Scratch s;
    const std::vector<std::string> kept = {".a.spr.kelmosa-held01", ".b.spr.kelmosa-left01", ".kelmosa-history",
                                           ".kelmosa-left0ne",     ".a.spr.kelmosa-LEFT01", ".a.spr.kelmosa-left0"};
    for (const std::string& name : kept) s.write(name, {2});
    ASSERT_TRUE(s.make_folder(".a.spr.kelmosa-dir001"));
    Held held;
    held.open(s.at(".a.spr.kelmosa-held01"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({".a.spr.kelmosa-dir001", "a.spr"});
    for (const Form form : FORMS) {
        s.write(".a.spr.kelmosa-left01", {1});
        s.write(".A.SPR.kelmosa-9x9x9x", {1});
        EXPECT_EQ(write_in_form(form, {{s.at("a.spr"), {9}}}), 1u) << form_name(form);
        EXPECT_EQ(s.names(), expected) << form_name(form);
    }
}

// A read takes the file's bytes as they are, and says why a name does not open.
TEST(WindowsFiles, AReadTakesEveryByteAndRefusesWhatIsNotAFile) {
    Scratch s;
    Bytes all(26384);
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<std::uint8_t>(k * 7);
    s.write(UTF8_NAME, all);
    const int fd = open_for_reading(s.at(UTF8_NAME).c_str());
    ASSERT_GE(fd, 0);
    Bytes got(all.size() + 1);
    int total = 0;
    for (int n = 0; (n = _read(fd, got.data() + total, static_cast<unsigned>(got.size() - total))) > 0;) total += n;
    _close(fd);
    got.resize(static_cast<std::size_t>(total));
    EXPECT_EQ(got, all);

    s.make_folder("sub");
    const struct {
        std::string name;
        int error;
    } refused[] = {{s.at("sub"), EISDIR}, {s.at("none.pcx"), ENOENT}, {s.at("none\\x.pcx"), ENOENT}};
    for (const auto& r : refused) {
        errno = 0;
        EXPECT_EQ(open_for_reading(r.name.c_str()), -1) << r.name;
        EXPECT_EQ(errno, r.error) << r.name;
    }
}

// A program that holds the old file for a moment after the save began, as a virus
// scanner does, is waited for: the file is still replaced whole, not written in
// place. A handle that shares everything still reads the old bytes afterwards.
TEST(WindowsFiles, AProgramHoldingTheFileAMomentIsWaitedFor) {
    Scratch s;
    s.write("f.spr", OLD);
    const HANDLE old = CreateFileW(wide(s.at("f.spr")).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    FileReplacement r;
    ASSERT_TRUE(replace_begin(s.at("f.spr"), r));
    ASSERT_FALSE(r.in_place);
    const HANDLE scanner = CreateFileW(wide(s.at("f.spr")).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
    std::thread done([scanner] {
        Sleep(20);
        CloseHandle(scanner);
    });
    EXPECT_TRUE(replace_finish(r, NEW.data(), NEW.size()));
    done.join();
    std::uint8_t first[sizeof OLD] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(old, first, sizeof first, &got, nullptr));
    CloseHandle(old);
    EXPECT_EQ(Bytes(first, first + got), OLD) << "written in place";
    saved_as(s, "f.spr", {"f.spr"});
}

// A save while a program reads the file, sharing it as programs that read do.
TEST(WindowsFiles, AReaderDoesNotHoldASaveUp) {
    Scratch s;
    s.write("f.spr", OLD);
    const int reader = open_for_reading(s.at("f.spr").c_str());
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(write_whole_file(s.at("f.spr"), NEW.data(), NEW.size()));
    _close(reader);
    saved_as(s, "f.spr", {"f.spr"});
}

// A drive with little room, named by KELMOSA_SMALL_DRIVE (tests/windows_full_disk.sh
// makes one where it can). What does not fit fails, and the files of its name and
// those after it are as they were; no temporary is left. A file written in place
// needs room only for what it grows by, which is had before its first byte is
// written.
TEST(WindowsFiles, ADriveWithoutRoomFailsTheSaveAndChangesNothing) {
    const char* drive = std::getenv("KELMOSA_SMALL_DRIVE");
    if (drive == nullptr || drive[0] == '\0') GTEST_SKIP() << "no small drive (KELMOSA_SMALL_DRIVE)";
    for (const Form form : FORMS) {
        for (const FullDiskSave& c : FULL_DISK_SAVES) {
            SCOPED_TRACE(std::string(c.name) + ", " + form_name(form));
            Scratch s(drive);
            for (const auto& [name, bytes] : c.old_files()) s.write(name, bytes);
            // "link": a hard link of "real"
            if (c.has_link()) {
                ASSERT_TRUE(CreateHardLinkW(wide(s.at("link")).c_str(), wide(s.at("real")).c_str(), nullptr));
            }
            const FullDiskSave::Files files = c.new_files(s.path + "\\");
            errno = 0;
            EXPECT_EQ(write_in_form(form, files), c.whole);
            if (c.whole < files.size()) {
                EXPECT_EQ(errno, ENOSPC);
            }
            std::set<std::string> names;
            for (const auto& [name, bytes] : c.files_after()) {
                EXPECT_EQ(s.read(name).size(), bytes.size()) << name;
                EXPECT_EQ(s.read(name) == bytes, true) << name;
                names.insert(name);
            }
            if (c.has_link()) names.insert("link");
            EXPECT_EQ(s.names(), names);
        }
    }
}
}  // namespace
