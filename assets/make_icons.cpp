// Draws KELMOSA's desktop icons from the title's dog, each a square PNG with the
// dog's drawn part at the largest whole multiple that fits, centred, and colour 0
// transparent.
//
//   make_icons PALETTE IMAGES IMAGE OUT_DIR NAME SIZE...
//
// Writes OUT_DIR/SIZExSIZE/apps/NAME.png for each SIZE, the hicolor theme's layout.
// Every pixel is one source pixel repeated, so the icon has no blur at any size.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/art_source.h"
#include "assets/icon_draw.h"

namespace {
using namespace art;

void write_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) fail(path.string(), "cannot be written");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        fail(path.string(), "cannot be written");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) fail(path.string(), "cannot be written");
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
