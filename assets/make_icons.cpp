// Draws KELMOSA's desktop icons from the title's dog, each a square PNG with the
// dog's drawn part at the largest whole multiple that fits, centred, and colour 0
// transparent.
//
//   make_icons PALETTE IMAGES IMAGE OUT_DIR NAME SIZE...
//   make_icons PALETTE IMAGES IMAGE OUT.ico SIZE...
//
// Writes OUT_DIR/SIZExSIZE/apps/NAME.png for each SIZE, the hicolor theme's layout;
// or one Windows icon file holding every SIZE (up to 256) as a PNG.
// Every pixel is one source pixel repeated, so the icon has no blur at any size.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assets/art_source.h"
#include "assets/icon_draw.h"
#include "formats/png/png_write.h"

namespace {
using namespace art;

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) fail(path.string(), "cannot be written");
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An ICONDIR, its entries, then each image's PNG; a side of 256 is written as 0.
std::vector<std::uint8_t> ico_file(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& pngs) {
    std::vector<std::uint8_t> out;
    put_le(out, 0, 2);
    put_le(out, 1, 2);  // an icon, not a cursor
    put_le(out, static_cast<std::uint32_t>(pngs.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pngs.size());
    for (const auto& [size, png] : pngs) {
        out.push_back(static_cast<std::uint8_t>(size & 0xFF));
        out.push_back(static_cast<std::uint8_t>(size & 0xFF));
        put_le(out, 0, 2);   // no palette, reserved
        put_le(out, 1, 2);   // planes
        put_le(out, 32, 2);  // bits a pixel
        put_le(out, static_cast<std::uint32_t>(png.size()), 4);
        put_le(out, offset, 4);
        offset += static_cast<std::uint32_t>(png.size());
    }
    for (const auto& entry : pngs) out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    const bool ico = argc >= 6 && ends_with(argv[4], ".ico");
    if (argc < (ico ? 6 : 7)) {
        std::fputs("usage: make_icons PALETTE IMAGES IMAGE OUT_DIR NAME SIZE...\n"
                   "       make_icons PALETTE IMAGES IMAGE OUT.ico SIZE...\n",
                   stderr);
        return 2;
    }
    try {
        const Palette palette = read_palette(argv[1]);
        std::map<std::string, Image> images;
        read_images(argv[2], palette, images);
        const auto found = images.find(argv[3]);
        if (found == images.end()) fail(argv[2], std::string("no image named '") + argv[3] + "'");
        if (ico) {
            std::vector<std::pair<int, std::vector<std::uint8_t>>> pngs;
            for (int i = 5; i < argc; ++i) {
                const int size = std::stoi(argv[i]);
                if (size < 1 || size > 256) fail(argv[i], "is not an icon size from 1 to 256");
                pngs.emplace_back(size, rgba_png(size, size, draw_icon(found->second, palette, size).data()));
            }
            write_file(argv[4], ico_file(pngs));
            return 0;
        }
        for (int i = 6; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            const std::filesystem::path folder =
                std::filesystem::path(argv[4]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::filesystem::create_directories(folder);
            write_file(folder / (std::string(argv[5]) + ".png"), rgba_png(size, size, draw_icon(found->second, palette, size).data()));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icons: %s\n", error.what());
        return 1;
    }
    return 0;
}
