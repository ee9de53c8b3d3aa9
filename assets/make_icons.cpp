// Draws KELMOSA's desktop icons from the title's dog, each a square PNG with the
// dog's drawn part at the largest whole multiple that fits, centred, and colour 0
// transparent.
//
//   make_icons PALETTE IMAGES IMAGE OUT_DIR NAME SIZE...
//
// Writes OUT_DIR/SIZExSIZE/apps/NAME.png for each SIZE, the hicolor theme's layout.
// Every pixel is one source pixel repeated, so the icon has no blur at any size.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/art_source.h"
#include "assets/icon_draw.h"
#include "formats/png/png_write.h"

namespace {
using namespace art;

void write_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int size) {
    const std::vector<std::uint8_t> png = rgba_png(size, size, rgba.data());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) fail(path.string(), "cannot be written");
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (std::fclose(file) != 0 || !written) fail(path.string(), "cannot be written");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fputs("usage: make_icons PALETTE IMAGES IMAGE OUT_DIR NAME SIZE...\n", stderr);
        return 2;
    }
    try {
        const Palette palette = read_palette(argv[1]);
        std::map<std::string, Image> images;
        read_images(argv[2], palette, images);
        const auto found = images.find(argv[3]);
        if (found == images.end()) fail(argv[2], std::string("no image named '") + argv[3] + "'");
        for (int i = 6; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            const std::filesystem::path folder =
                std::filesystem::path(argv[4]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::filesystem::create_directories(folder);
            write_png(folder / (std::string(argv[5]) + ".png"), draw_icon(found->second, palette, size), size);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icons: %s\n", error.what());
        return 1;
    }
    return 0;
}
