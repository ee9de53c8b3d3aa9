// The browser build's PNG writer, with stored deflate blocks in place of zlib:
// libpng and pngcheck must read it back as the same picture.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/png/png_write.h"
#include "support/bytes_match.h"
#include "support/png_check.h"
#include "support/png_reader.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

TEST(StoredPng, ReadsBackAsTheSameScreenInSeveralBlocks) {
    // more than one stored block's 65535 bytes; every index and many colours, so
    // that a swapped channel or row shows
    const int width = 320, height = 205;
    Bytes pixels(width * height);
    Bytes rgb(768);
    for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 5) & 0xFF);
    const Bytes png = indexed_png(width, height, pixels.data(), rgb.data(), 2);

    char path[] = "/tmp/kelmosa-stored-XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, png.data(), png.size()), static_cast<ssize_t>(png.size()));
    close(fd);
    const std::string problems = pngcheck_problems(path);
    const std::optional<IndexedPng> back = read_indexed_png(path);
    std::remove(path);

    EXPECT_EQ(problems, "");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, width);
    EXPECT_EQ(back->height, height);
    EXPECT_EQ(back->bit_depth, 8);
    EXPECT_TRUE(back->paletted);
    EXPECT_TRUE(bytes_match(back->indices, pixels, width));
    EXPECT_EQ(back->rgb, rgb);
    EXPECT_EQ(back->alpha, (Bytes{255, 255, 0}));
}
}  // namespace
