// The desktop icons show the title's dog as the screen shows it: every source pixel
// a whole square of the icon, colour 0 transparent, the dog centred.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
std::vector<std::uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Icons, TheTitlesDogAtWholeMultiplesWithNoBlur) {
    const std::vector<std::uint8_t> sprite = slurp(std::string(KELMOSA_DATA_BUILD_DIR) + "/dog1.spr");
    const std::vector<std::uint8_t> picture = slurp(std::string(KELMOSA_DATA_BUILD_DIR) + "/kelmosa.vek");
    ASSERT_GE(sprite.size(), 4u);
    ASSERT_GE(picture.size(), 768u);
    const int width = sprite[0] | sprite[1] << 8;
    const int height = sprite[2] | sprite[3] << 8;
    const std::uint8_t* palette = picture.data() + picture.size() - 768;
    for (const int size : {48, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string path = std::string(KELMOSA_ICON_DIR) + "/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/org.kelmosa.Kelmosa.png";
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_EQ(image.width, static_cast<unsigned>(size));
        ASSERT_EQ(image.height, static_cast<unsigned>(size));
        std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));

        const int scale = std::min(size / width, size / height);
        const int left = (size - width * scale) / 2;
        const int top = (size - height * scale) / 2;
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int sx = (x - left) / scale, sy = (y - top) / scale;
                const bool inside = x >= left && y >= top && sx < width && sy < height;
                const std::uint8_t index = inside ? sprite[4 + sy * width + sx] : 0;
                std::uint8_t want[4] = {0, 0, 0, 0};
                if (index != 0) {
                    for (int c = 0; c < 3; ++c) {
                        const int six = palette[index * 3 + c] >> 2;
                        want[c] = static_cast<std::uint8_t>(six << 2 | six >> 4);
                    }
                    want[3] = 255;
                }
                const std::uint8_t* got = &rgba[(y * size + x) * 4];
                // a transparent pixel's colour does not matter
                const bool same = got[3] == want[3] && (want[3] == 0 || std::equal(want, want + 3, got));
                if (!same && wrong++ == 0) ADD_FAILURE() << "first difference at (" << x << "," << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
}  // namespace
