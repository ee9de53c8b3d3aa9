// The browser build's PNG decoder, without libpng, against libpng itself on every
// PNG the tests hold: each kind, depth and interlacing gives the same samples,
// palette and transparency, and the same colours once expanded.
#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pictures/png_colours.h"
#include "formats/pictures/png_decode.h"
#include "formats/pictures/png_read.h"
#include "support/bytes_match.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives empty bytes, not an error, so a wrong path shows up later as
// a failed read.
Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The read position libpng's callback keeps between calls. The bytes are borrowed and must outlive
// the read; at stays within the file's size.
struct Memory {
    const Bytes* file;
    std::size_t at = 0;
};

// libpng expects exactly n bytes or no return at all: png_error jumps back to the setjmp in
// libpng_read.
void from_memory(png_structp png, png_bytep to, png_size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    // Subtracting cannot wrap, since at is at most the size, whereas at + n could overflow for a
    // huge n.
    if (m->file->size() - m->at < n) png_error(png, "short");
    std::memcpy(to, m->file->data() + m->at, n);
    m->at += n;
}

// libpng's reading of the file: a byte a sample (packed samples unpacked, 16-bit ones
// their high byte), or with `colours`, 8-bit RGBA as it expands them.
struct Reference {
    // Set after the last row is read, so a file libpng gives up on part way leaves it false.
    bool ok = false;
    std::uint32_t width = 0, height = 0;
    Bytes samples;
    Bytes palette;
    Bytes transparency;
};
Reference libpng_read(const Bytes& file, bool colours) {
    Reference r;
    Memory memory{&file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, so that a jump out of libpng does not skip its destructor.
    std::vector<png_bytep> rows;
    // setjmp gives 0 the first time; an error in libpng comes back here with another value, skips
    // the block and goes on to the clean-up.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &memory, from_memory);
        png_read_info(png, info);
        r.width = png_get_image_width(png, info);
        r.height = png_get_image_height(png, info);
        png_colorp plte = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &plte, &count) != 0) {
            for (int i = 0; i < count; ++i) r.palette.insert(r.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
        }
        png_bytep alpha = nullptr;
        int alphas = 0;
        png_color_16p colour = nullptr;
        // For grey and RGB pictures libpng gives a single transparent colour and a null alpha, so
        // transparency stays empty for them.
        if (png_get_tRNS(png, info, &alpha, &alphas, &colour) != 0 && alpha != nullptr) r.transparency.assign(alpha, alpha + alphas);
        if (colours) {
            // Palette and low-depth samples become 8-bit ones and a tRNS becomes alpha; then grey
            // becomes RGB, and pictures still without alpha get 0xFF, which makes four bytes a
            // pixel for every kind.
            png_set_expand(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        } else {
            png_set_packing(png);
        }
        png_set_strip_16(png);
        png_set_interlace_handling(png);
        // The transformations must be set before this call, because the row size asked for next is
        // the one after them: a 4-bit row of 10 pixels takes 5 bytes in the file and 10 here.
        png_read_update_info(png, info);
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        r.samples.resize(row_bytes * r.height);
        rows.resize(r.height);
        // The pointers lead into samples, which therefore must not be resized after this.
        for (std::uint32_t y = 0; y < r.height; ++y) rows[y] = r.samples.data() + row_bytes * y;
        png_read_image(png, rows.data());
        r.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}

// The folders are not searched recursively, and a name such as x.png.pgm is left out because its
// extension is .pgm.
std::vector<fs::path> pngs() {
    std::vector<fs::path> out;
    for (const char* folder : {"fixtures/png", "fixtures/png_kinds", "fixtures/pictures", "fuzz/corpus/png",
                               "fuzz/corpus/picture_pcx"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(KELMOSA_TESTS) / folder)) {
            if (entry.path().extension() == ".png") out.push_back(entry.path());
        }
    }
    return out;
}

TEST(PngDecode, GivesWhatLibpngGivesOfEveryPng) {
    const std::vector<fs::path> files = pngs();
    // Without a minimum, empty folders would let the test pass having compared nothing.
    ASSERT_GE(files.size(), 15u);
    bool interlaced = false;
    for (const fs::path& path : files) {
        const Bytes file = file_bytes(path);
        const std::string name = path.filename().string();
        const Reference want = libpng_read(file, false);
        ASSERT_TRUE(want.ok) << name;
        DecodedPng got;
        ASSERT_NO_THROW(got = decode_png(file.data(), file.size(), PictureLimits{}, false)) << name;
        interlaced = interlaced || got.interlaced;
        EXPECT_EQ(got.width, want.width) << name;
        EXPECT_EQ(got.height, want.height) << name;
        EXPECT_TRUE(bytes_match(got.samples, want.samples)) << name;
        // The palette is cut to the entries in use, as libpng reports just those in the file: 16
        // entries compare 48 bytes.
        EXPECT_EQ(Bytes(got.palette.rgb.begin(), got.palette.rgb.begin() + got.palette.entries * 3), want.palette) << name;
        // Colour type 3 is the palette kind, the one for which the reference holds a list of
        // alphas.
        if (got.colour_type == 3) {
            EXPECT_EQ(got.transparency, want.transparency) << name;
        }
        const Reference colours = libpng_read(file, true);
        ColourPicture expanded;
        ASSERT_NO_THROW(expanded = read_png_colours(file.data(), file.size(), 16384, std::uint64_t{1} << 28)) << name;
        EXPECT_TRUE(bytes_match(expanded.rgba, colours.samples)) << name << ": as colours";
    }
    EXPECT_TRUE(interlaced) << "no interlaced PNG among the files";
}

TEST(PngDecode, RefusesWhatLibpngRefuses) {
    Bytes file = file_bytes(fs::path(KELMOSA_TESTS) / "fixtures/png/pillow-8bit.png");
    // Another kind of exception is not caught here and fails the test.
    const auto refused = [](const Bytes& f) {
        try {
            decode_png(f.data(), f.size(), PictureLimits{}, false);
        } catch (const PictureError&) {
            return true;
        }
        return false;
    };
    // The whole file must be accepted first, or the refusals below would prove nothing.
    EXPECT_FALSE(refused(file));
    // The cuts fall inside the 8-byte signature, inside the IHDR, inside the header of the chunk
    // after it (which starts at 33), and half way through the file.
    for (const std::size_t cut : {std::size_t{7}, std::size_t{20}, std::size_t{40}, file.size() / 2}) {
        EXPECT_TRUE(refused(Bytes(file.begin(), file.begin() + std::ptrdiff_t(cut)))) << "cut at " << cut;
    }
    Bytes bad_crc = file;
    // Signature 8, length 4, type 4 and data 13 bytes put the CRC at 29 to 32.
    bad_crc[29] ^= 1;  // the IHDR's CRC
    EXPECT_TRUE(refused(bad_crc));
    // a picture past the caller's limits
    PictureLimits tight;
    tight.largest_side = 8;
    try {
        decode_png(file.data(), file.size(), tight, false);
        ADD_FAILURE() << "a picture past the limits read";
    } catch (const PictureError&) {
    }
}

TEST(PngDecode, ReadPngKeepsIndicesAndTakesGreyLevels) {
    for (const char* name : {"fixtures/png/pillow-4bit.png", "fixtures/pictures/pillow-grey8.png"}) {
        const Bytes file = file_bytes(fs::path(KELMOSA_TESTS) / name);
        // The grey fixture's samples are in a file with .pgm added to the whole name; the other's
        // has .pgm in place of .png.
        const Bytes pgm = file_bytes(fs::path(KELMOSA_TESTS) / (std::string(name).find("grey") != std::string::npos
                                                                    ? std::string(name) + ".pgm"
                                                                    : std::string(name).substr(0, std::string(name).size() - 4) + ".pgm"));
        PictureFacts facts;
        const IndexedPicture p = read_png(file.data(), file.size(), PictureReadOptions{}, facts);
        // The PGM's text header varies in length, so the samples are taken from the end of the
        // file, one byte a pixel.
        EXPECT_TRUE(bytes_match(p.pixels, Bytes(pgm.end() - std::ptrdiff_t(p.pixels.size()), pgm.end()))) << name;
    }
    // An RGB picture has no indices to keep, so without a palette to match it to, the read must
    // throw.
    const Bytes rgb = file_bytes(fs::path(KELMOSA_TESTS) / "fixtures/png/rgb.png");
    PictureFacts facts;
    EXPECT_THROW(read_png(rgb.data(), rgb.size(), PictureReadOptions{}, facts), PictureNeedsPalette);
}
}  // namespace
