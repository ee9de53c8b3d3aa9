// Reading a file one byte at a time: each byte as 0 to 255, -1 only at the end, on
// the same position as whole reads and seeks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/services.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {
std::vector<int> bytes_until_past_end(FileHandle* file, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(read_file_byte(file));
    return out;
}
}  // namespace

TEST(ReadFileByte, GivesEveryByteThenMinusOneAtTheEnd) {
    TestHost host;
    ScratchDir dir;
    dir.write("bytes", {0x00, 0x7F, 0x80, 0xFF});
    dir.write("empty", {});
    FileHandle* file = open_file_read(dir.file("bytes").c_str());
    ASSERT_NE(file, nullptr);
    // FFh is a byte like any other, not the end
    EXPECT_EQ(bytes_until_past_end(file, 6), (std::vector<int>{0x00, 0x7F, 0x80, 0xFF, -1, -1}));
    close_file(file);
    FileHandle* empty = open_file_read(dir.file("empty").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(read_file_byte(empty), -1);
    close_file(empty);
}

TEST(ReadFileByte, SharesThePositionWithReadsAndSeeks) {
    TestHost host;
    ScratchDir dir;
    dir.write("bytes", {1, 2, 3, 4, 5});
    FileHandle* file = open_file_read(dir.file("bytes").c_str());
    ASSERT_NE(file, nullptr);
    std::uint8_t two[2] = {};
    ASSERT_EQ(read_file(file, two, 2), 2u);
    EXPECT_EQ(read_file_byte(file), 3);
    seek_file(file, -1, SeekFrom::end);
    EXPECT_EQ(bytes_until_past_end(file, 2), (std::vector<int>{5, -1}));
    seek_file(file, 0, SeekFrom::start);
    EXPECT_EQ(read_file_byte(file), 1);
    close_file(file);
}
