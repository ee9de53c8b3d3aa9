// Draws the window's icon from the title art: the dog's drawn part on a square of
// clear colour, each art pixel a SCALE-wide block, written as C++ rows of RGBA bytes
// for the host.
//
//   make_window_icon PALETTE IMAGES IMAGE SCALE OUT_FILE
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assets/art_source.h"
#include "assets/icon_draw.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_window_icon PALETTE IMAGES IMAGE SCALE OUT_FILE\n");
        return 2;
    }
    try {
        const art::Palette palette = art::read_palette(argv[1]);
        std::map<std::string, art::Image> images;
        art::read_images(argv[2], palette, images);
        const auto found = images.find(argv[3]);
        if (found == images.end()) art::fail(argv[2], std::string("no image named ") + argv[3]);
        const art::Image& image = found->second;
        const int scale = std::max(1, std::atoi(argv[4]));
        const int size = art::icon_side(image) * scale;
        const std::vector<std::uint8_t> rgba = art::draw_icon(image, palette, size);
        std::ofstream out(argv[5]);
        out << "// Drawn by make_window_icon from the title art; not to be edited.\n"
            << "constexpr int WINDOW_ICON_SIZE = " << size << ";\n"
            << "constexpr unsigned char WINDOW_ICON_RGBA[] = {\n";
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size * 4; ++x) out << int{rgba[static_cast<std::size_t>(y) * size * 4 + x]} << ',';
            out << '\n';
        }
        out << "};\n";
        if (!out) art::fail(argv[5], "cannot be written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_window_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
