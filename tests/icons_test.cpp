// The desktop icons and the window's show the title's dog as the screen shows it:
// every source pixel a whole square of the icon, colour 0 transparent, the dog's
// drawn part centred.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "window_icon.inc"

namespace {
std::vector<std::uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Dog {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette;  // the title picture's, 8 bits a component
};

Dog title_dog() {
    const std::vector<std::uint8_t> sprite = slurp(std::string(KELMOSA_DATA_BUILD_DIR) + "/dog1.spr");
    const std::vector<std::uint8_t> picture = slurp(std::string(KELMOSA_DATA_BUILD_DIR) + "/kelmosa.vek");
    Dog dog;
    if (sprite.size() < 4 || picture.size() < 768) return dog;
    dog.width = sprite[0] | sprite[1] << 8;
    dog.height = sprite[2] | sprite[3] << 8;
    dog.pixels.assign(sprite.begin() + 4, sprite.end());
    dog.palette.assign(picture.end() - 768, picture.end());
    return dog;
}

// The pixels of a size x size RGBA icon that differ from the dog's drawn part (its
// colour-0 margins trimmed) at the largest whole scale, centred, coloured as the
// screen shows it.
int differences(const Dog& dog, const std::uint8_t* rgba, int size) {
    int left = dog.width, top = dog.height, right = -1, bottom = -1;
    for (int y = 0; y < dog.height; ++y) {
        for (int x = 0; x < dog.width; ++x) {
            if (dog.pixels[y * dog.width + x] == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const int width = right - left + 1, height = bottom - top + 1;
    const int scale = std::min(size / width, size / height);
    const int x0 = (size - width * scale) / 2;
    const int y0 = (size - height * scale) / 2;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int sx = (x - x0) / scale, sy = (y - y0) / scale;
            const bool inside = x >= x0 && y >= y0 && sx < width && sy < height;
            const std::uint8_t index = inside ? dog.pixels[(top + sy) * dog.width + left + sx] : 0;
            std::uint8_t want[4] = {0, 0, 0, 0};
            if (index != 0) {
                for (int c = 0; c < 3; ++c) {
                    const int six = dog.palette[index * 3 + c] >> 2;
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
    return wrong;
}

TEST(Icons, TheTitlesDogAtWholeMultiplesWithNoBlur) {
    const Dog dog = title_dog();
    ASSERT_GT(dog.width, 0);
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
        EXPECT_EQ(differences(dog, rgba.data(), size), 0);
    }
}

// The window's icon is drawn alike, at twice the art's size.
TEST(Icons, TheWindowsIconIsTheSameDog) {
    const Dog dog = title_dog();
    ASSERT_GT(dog.width, 0);
    EXPECT_EQ(WINDOW_ICON_SIZE % 2, 0);
    EXPECT_EQ(differences(dog, WINDOW_ICON_RGBA, WINDOW_ICON_SIZE), 0);
}
}  // namespace
