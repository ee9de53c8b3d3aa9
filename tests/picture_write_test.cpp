// The BMP and GIF writers, read back by the picture readers: every index and all
// 256 palette entries, duplicates included, at widths that pad their rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pictures/bmp_write.h"
#include "formats/pictures/gif_write.h"
#include "formats/pictures/picture_read.h"
#include "support/bytes_match.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Every index at least once; entries 7 and 200, and 0 and 255, the same colour.
Bytes palette_with_twins() {
    Bytes p(768);
    // The term i / 3 is the entry number, so entry e starts at 160 * e mod 256 and the colours
    // repeat every 8 entries even before the copies below: entry 7 is (96, 149, 202), and so is
    // entry 15.
    for (int i = 0; i < 768; ++i) p[std::size_t(i)] = static_cast<std::uint8_t>(i * 53 + i / 3);
    // Index 200 is also the one the GIF test marks transparent, so code that looked a colour up
    // and took its first match would turn 200 into 7 and fail.
    std::copy_n(p.begin() + 7 * 3, 3, p.begin() + 200 * 3);
    std::copy_n(p.begin(), 3, p.begin() + 255 * 3);
    return p;
}

Bytes all_indices(int width, int height, int seed = 0) {
    Bytes pixels(std::size_t(width) * height);
    // The cast wraps at 256, and k / 13 shifts the pattern by one each 13 pixels: pixel 12 holds
    // 84, pixel 13 holds 92, pixel 40 holds 283 - 256 = 27.
    for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<std::uint8_t>(k * 7 + seed + k / 13);
    return pixels;
}

// The format is found from the bytes, not told by the caller, so a header the readers cannot
// recognise fails here too.
IndexedPicture read_back(const Bytes& file, const PictureReadOptions& options = {}) {
    const auto format = picture_format(file.data(), file.size());
    EXPECT_TRUE(format.has_value());
    return read_indexed_picture(*format, file.data(), file.size(), options);
}

// The sizes are asserted first because the pixel comparison takes rows of that width. A failed
// ASSERT leaves this helper, not the test that called it.
void expect_same(const IndexedPicture& p, int width, int height, const Bytes& pixels, const Bytes& palette) {
    ASSERT_EQ(p.width, width);
    ASSERT_EQ(p.height, height);
    EXPECT_TRUE(bytes_match(p.pixels, pixels, width));
    EXPECT_EQ(p.palette.entries, 256);
    EXPECT_TRUE(bytes_match(p.palette.rgb, palette));
}

TEST(PictureWrite, BmpAndGifKeepEveryIndexAndEveryEntry) {
    const Bytes palette = palette_with_twins();
    // BMP rows are padded to a multiple of 4 bytes: widths 17, 18 and 19 need 3, 2 and 1 bytes,
    // 256 needs none.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{17, 16}, std::pair{18, 3}, std::pair{19, 15},
                                        std::pair{256, 2}, std::pair{3, 200}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Bytes pixels = all_indices(width, height);
        expect_same(read_back(bmp_file(width, height, pixels.data(), palette.data())), width, height, pixels, palette);
        expect_same(read_back(gif_file(width, height, pixels.data(), palette.data())), width, height, pixels, palette);
        const IndexedPicture marked = read_back(gif_file(width, height, pixels.data(), palette.data(), 200));
        expect_same(marked, width, height, pixels, palette);
        EXPECT_EQ(marked.transparent, 200);
    }
}

TEST(PictureWrite, AnAnimatedGifGivesBackEachFrame) {
    const Bytes palette = palette_with_twins();
    const int width = 13, height = 9;
    std::vector<Bytes> pictures;
    for (int seed : {0, 40, 99}) pictures.push_back(all_indices(width, height, seed));
    // frame 1 holds the transparent index where the others do not: cleared, not kept
    pictures[1][5] = 4;
    // With 4 transparent, pixel 5 reads 35, 4 and 134 in the three frames; a 35 in frame 1 would
    // be frame 0 showing through.
    for (const int transparent : {-1, 4}) {
        SCOPED_TRACE("transparent " + std::to_string(transparent));
        std::vector<GifFrame> frames;
        for (const Bytes& p : pictures) frames.push_back({p.data(), 12});
        const Bytes file = animated_gif(width, height, frames, palette.data(), transparent);
        PictureReadOptions options;
        PictureFacts facts;
        for (int k = 0; k < 3; ++k) {
            options.frame = k;
            const auto format = picture_format(file.data(), file.size());
            ASSERT_EQ(format, PictureFormat::gif);
            const IndexedPicture p = read_indexed_picture(*format, file.data(), file.size(), options, &facts);
            SCOPED_TRACE("frame " + std::to_string(k));
            expect_same(p, width, height, pictures[std::size_t(k)], palette);
        }
        EXPECT_EQ(facts.frames, 3);
        EXPECT_EQ(facts.kind, "GIF89a");
        // options.frame is still 2 from the loop, yet all three frames are expected, side by side
        // in one picture 39 wide.
        options.all_frames = true;
        const IndexedPicture all = read_back(file, options);
        ASSERT_EQ(all.width, width * 3);
        for (int y = 0; y < height; ++y) {
            for (int k = 0; k < 3; ++k) {
                // Row y of frame k starts at y * 39 + k * 13, so row 2 of frame 1 starts at 91.
                const Bytes row(all.pixels.begin() + y * all.width + k * width,
                                all.pixels.begin() + y * all.width + (k + 1) * width);
                EXPECT_TRUE(bytes_match(row, Bytes(pictures[std::size_t(k)].begin() + y * width,
                                                   pictures[std::size_t(k)].begin() + (y + 1) * width)))
                    << "frame " << k << " row " << y;
            }
        }
    }
}
}  // namespace
