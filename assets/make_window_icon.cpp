// Draws the window's icon from the title art: the dog, on a square of clear colour,
// each art pixel a whole block, written as C++ rows of RGBA bytes for the host.
//
//   make_window_icon PALETTE IMAGES IMAGE SCALE OUT_FILE
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <string>

#include "assets/art_source.h"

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
        // The drawn part only, centred on a square: colour 0 is clear.
        int left = image.width, top = image.height, right = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.pixels[y * image.width + x] == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) art::fail(argv[2], std::string(argv[3]) + " is empty");
        const int side = std::max(right - left, bottom - top) + 1;
        const int x0 = left - (side - (right - left + 1)) / 2;
        const int y0 = top - (side - (bottom - top + 1)) / 2;
        std::ofstream out(argv[5]);
        out << "// Drawn by make_window_icon from the title art; not to be edited.\n"
            << "constexpr int WINDOW_ICON_SIZE = " << side * scale << ";\n"
            << "constexpr unsigned char WINDOW_ICON_RGBA[] = {\n";
        for (int y = 0; y < side * scale; ++y) {
            for (int x = 0; x < side * scale; ++x) {
                const int ax = x0 + x / scale;
                const int ay = y0 + y / scale;
                const bool inside = ax >= 0 && ay >= 0 && ax < image.width && ay < image.height;
                const int index = inside ? image.pixels[ay * image.width + ax] : 0;
                const unsigned char* rgb = palette.rgb + index * 3;
                out << int{rgb[0]} << ',' << int{rgb[1]} << ',' << int{rgb[2]} << ',' << (index != 0 ? 255 : 0) << ',';
            }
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
