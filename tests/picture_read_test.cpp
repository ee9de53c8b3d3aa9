// The picture readers of formats/pictures: pictures written by real encoders read
// to the indices and palette of their source, the signatures that choose a reader,
// and damaged or boastful files refused with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pictures/bmp_colours.h"
#include "formats/pictures/gif_write.h"
#include "formats/pictures/picture_read.h"
#include "support/bytes_match.h"
#include "support/colour_bmp.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
// Ends in a slash, so a fixture name or stem is appended directly to it.
const std::string FIXTURES = std::string(KELMOSA_FIXTURES) + "/pictures/";

// Reads a whole file in binary mode, so no byte is translated. The function returns a value, which
// rules out a fatal ASSERT: a file that will not open is recorded as a failure with its path, and
// an empty vector comes back.
Bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The indices the script wrote beside a fixture: a PGM of them and an Adobe colour
// table whose count says how many entries the picture's palette starts with.
struct Expected {
    // One byte per pixel, row after row from the top, to be compared directly with the reader's
    // pixels.
    int width = 0, height = 0;
    Bytes indices;
    Bytes palette;  // count x 3 bytes
};

// The stem keeps the picture's own extension, so "hand.pbm" is checked against "hand.pbm.pgm" and
// "hand.pbm.act". This keeps fixtures that differ only in extension apart.
Expected expected(const std::string& stem) {
    Expected e;
    const Bytes pgm = file_bytes(FIXTURES + stem + ".pgm");
    // The first 32 bytes are copied into a string because sscanf needs a terminating NUL, which
    // the raw file bytes do not have. The min keeps the copy inside a shorter file.
    const std::string head(pgm.begin(), pgm.begin() + std::min<std::size_t>(pgm.size(), 32));
    int maxval = 0, used = 0;
    // %n stores how many characters were consumed and is not counted in the return value, so three
    // conversions is full success although four values are written.
    EXPECT_EQ(std::sscanf(head.c_str(), "P5 %d %d %d%n", &e.width, &e.height, &maxval, &used), 3) << stem;
    // Exactly one whitespace byte separates the maximum value from the samples. Skipping more
    // would be wrong, since an index such as 10 or 32 looks like whitespace too.
    e.indices.assign(pgm.begin() + used + 1, pgm.end());
    const Bytes act = file_bytes(FIXTURES + stem + ".act");
    // The table is always 256 colours of 3 bytes, so the big-endian count follows at byte 768.
    // Bytes 0x00 0x10 give 16, and the first 48 bytes are then kept as the palette.
    const int count = act[768] << 8 | act[769];
    e.palette.assign(act.begin(), act.begin() + count * 3);
    return e;
}

// One picture to read and how to read it. The defaults ask for frame 0 alone, so a still picture
// needs only its name and format. The stem is set where one file is read in several ways, each
// with its own expected result.
struct Fixture {
    const char* file;
    PictureFormat format;
    int frame = 0;
    bool all_frames = false;
    const char* stem = nullptr;  // the expected files, when not the fixture's own
};

// Each reader with pictures of at least two encoders (the hand-made ones show what
// none of them writes).
const Fixture FIXTURES_READ[] = {
    {"pillow-8bit.gif", PictureFormat::gif},
    {"netpbm-8bit.gif", PictureFormat::gif},
    {"netpbm-4bit.gif", PictureFormat::gif},
    {"imagemagick-4bit.gif", PictureFormat::gif},
    {"imagemagick-8bit.gif", PictureFormat::gif},
    {"pillow-anim.gif", PictureFormat::gif, 1, false, "pillow-anim.gif.1"},
    {"pillow-anim.gif", PictureFormat::gif, 0, true, "pillow-anim.gif.all"},
    {"imagemagick-anim.gif", PictureFormat::gif, 1, false, "imagemagick-anim.gif.1"},
    {"imagemagick-anim.gif", PictureFormat::gif, 0, true, "imagemagick-anim.gif.all"},
    // frames cleared to the background, then put back as they were
    {"pillow-dispose.gif", PictureFormat::gif, 1, false, "pillow-dispose.gif.1"},
    {"pillow-dispose.gif", PictureFormat::gif, 2, false, "pillow-dispose.gif.2"},
    {"pillow-dispose.gif", PictureFormat::gif, 3, false, "pillow-dispose.gif.3"},
    {"pillow-8bit.bmp", PictureFormat::bmp},
    {"pillow-1bit.bmp", PictureFormat::bmp},
    {"netpbm-8bit.bmp", PictureFormat::bmp},
    {"netpbm-4bit.bmp", PictureFormat::bmp},
    {"netpbm-1bit.bmp", PictureFormat::bmp},
    {"netpbm-os2.bmp", PictureFormat::bmp},
    {"imagemagick-8bit.bmp", PictureFormat::bmp},
    {"imagemagick-4bit.bmp", PictureFormat::bmp},
    {"imagemagick-rle8.bmp", PictureFormat::bmp},
    // both under a version 5 header, RLE4 with runs of two colours and absolute runs of odd counts
    {"gimp-rle4.bmp", PictureFormat::bmp},
    {"gimp-rle8.bmp", PictureFormat::bmp},
    // the JDK's: top-down of 8, 4 and 1 bits (rows of 37 padded to 4 bytes), and RLE8
    {"jdk-top-down-8bit.bmp", PictureFormat::bmp},
    {"jdk-top-down-4bit.bmp", PictureFormat::bmp},
    {"jdk-top-down-1bit.bmp", PictureFormat::bmp},
    {"jdk-rle8.bmp", PictureFormat::bmp},
    {"hand-rle4.bmp", PictureFormat::bmp},
    {"hand-top-down.bmp", PictureFormat::bmp},
    {"netpbm-8planes.ilbm", PictureFormat::ilbm},
    {"netpbm-4planes.ilbm", PictureFormat::ilbm},
    {"netpbm-1planes.ilbm", PictureFormat::ilbm},
    {"netpbm-uncompressed.ilbm", PictureFormat::ilbm},
    {"grafx2-8planes.ilbm", PictureFormat::ilbm},
    {"grafx2-4planes.ilbm", PictureFormat::ilbm},
    {"grafx2-1planes.ilbm", PictureFormat::ilbm},
    {"hand-mask.ilbm", PictureFormat::ilbm},
    {"hand-8planes.ilbm", PictureFormat::ilbm},
    // GrafX2 pads each row with its last pixel and the palette with its own colours
    {"grafx2-256.pbm", PictureFormat::pbm},
    {"grafx2-16.pbm", PictureFormat::pbm},
    {"hand.pbm", PictureFormat::pbm},
    {"hand-uncompressed.pbm", PictureFormat::pbm},
    {"pillow-type1.tga", PictureFormat::tga},
    {"pillow-type9.tga", PictureFormat::tga},
    {"pillow-top-down.tga", PictureFormat::tga},
    {"netpbm-type1.tga", PictureFormat::tga},
    {"netpbm-type9.tga", PictureFormat::tga},
    {"pillow-grey8.png", PictureFormat::png},
    {"netpbm-grey4.png", PictureFormat::png},
    {"imagemagick-grey4.png", PictureFormat::png},
    {"netpbm-grey2.png", PictureFormat::png},
    {"imagemagick-grey2.png", PictureFormat::png},
    {"netpbm-grey1.png", PictureFormat::png},
    {"imagemagick-grey1.png", PictureFormat::png},
};

// Takes each fixture through the whole path: the format is detected, the picture read with the
// row's frame options, and the result held against the files beside it. The trace names the file
// and frame, as one GIF appears in several rows.
TEST(PictureRead, EveryEncodersPictureGivesItsSourcesIndicesAndPalette) {
    for (const Fixture& f : FIXTURES_READ) {
        SCOPED_TRACE(f.file + std::string(f.all_frames ? " all frames" : " frame ") + std::to_string(f.frame));
        const Bytes file = file_bytes(FIXTURES + f.file);
        // Detection must agree with the table before the reader is run, so a wrong signature shows
        // up as that and not as a decoding error.
        ASSERT_EQ(picture_format(file.data(), file.size(), f.file), f.format);
        PictureReadOptions options;
        options.frame = f.frame;
        options.all_frames = f.all_frames;
        PictureFacts facts;
        const IndexedPicture p = read_indexed_picture(f.format, file.data(), file.size(), options, &facts);
        const Expected e = expected(f.stem != nullptr ? f.stem : f.file);
        // The size checks are fatal because the pixel comparison below takes the width and means
        // nothing if the shapes differ.
        ASSERT_EQ(p.width, e.width);
        ASSERT_EQ(p.height, e.height);
        EXPECT_TRUE(bytes_match(p.pixels, e.indices, p.width));
        // The reader may return more entries than the source had, as an encoder can pad the
        // palette. Only the leading entries are compared, and this check makes sure they all lie
        // within the entries the reader counted.
        ASSERT_GE(p.palette.entries * 3, static_cast<int>(e.palette.size()));
        EXPECT_TRUE(bytes_match({p.palette.rgb.data(), e.palette.size()}, e.palette));
        EXPECT_EQ(facts.palette_entries, p.palette.entries);
        // The facts give the width of one frame, while the picture holds all frames side by side.
        // Every animation read that way here has three frames, so a strip 57 wide must report 19.
        EXPECT_EQ(facts.width, f.all_frames ? e.width / 3 : e.width);
    }
}

// Checks the description the reader gives of a file, not its pixels: the kind text, depth, frame
// count, palette size and any guess it had to make.
TEST(PictureRead, WhatTheReadersFound) {
    struct Case {
        const char* file;
        const char* kind;
        int bits, frames, palette_entries;
        // An empty string is a real expectation: the reader must report no guess at all.
        const char* guess;  // a part of the first guess, or "" for none
    };
    const Case cases[] = {
        {"pillow-8bit.gif", "GIF87a", 8, 1, 256, ""},
        {"pillow-anim.gif", "GIF89a", 8, 3, 256, ""},
        {"netpbm-4bit.bmp", "BMP, uncompressed, bottom-up", 4, 1, 16, ""},
        {"imagemagick-rle8.bmp", "BMP, RLE8, bottom-up", 8, 1, 256, ""},
        {"gimp-rle4.bmp", "BMP, RLE4, bottom-up", 4, 1, 16, ""},
        {"hand-top-down.bmp", "BMP, uncompressed, top-down", 8, 1, 256, ""},
        {"jdk-top-down-1bit.bmp", "BMP, uncompressed, top-down", 1, 1, 2, ""},
        {"netpbm-os2.bmp", "BMP (OS/2), uncompressed, bottom-up", 8, 1, 256, ""},
        {"hand-mask.ilbm", "IFF ILBM, ByteRun1, mask plane", 4, 1, 16, ""},
        {"hand-uncompressed.pbm", "IFF PBM, uncompressed", 8, 1, 256, ""},
        {"grafx2-16.pbm", "IFF PBM, ByteRun1", 8, 1, 256, ""},
        {"grafx2-1planes.ilbm", "IFF ILBM, ByteRun1", 1, 1, 2, ""},
        {"pillow-type9.tga", "TGA type 9, run-length, bottom-up", 8, 1, 256, ""},
        {"pillow-top-down.tga", "TGA type 1, uncompressed, top-down", 8, 1, 256, ""},
        {"netpbm-grey4.png", "PNG", 4, 1, 16, "grey levels 0-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = file_bytes(FIXTURES + c.file);
        PictureFacts facts;
        // The format comes from detection here, so the table need not state it. The fatal check
        // below guards the dereference of the optional.
        const auto format = picture_format(file.data(), file.size(), c.file);
        ASSERT_TRUE(format.has_value());
        read_indexed_picture(*format, file.data(), file.size(), {}, &facts);
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.bits_per_pixel, c.bits);
        EXPECT_EQ(facts.frames, c.frames);
        EXPECT_EQ(facts.palette_entries, c.palette_entries);
        if (c.guess[0] == '\0') {
            // The streamed message is evaluated only when the expectation fails, so front() is
            // never called on an empty list.
            EXPECT_TRUE(facts.guesses.empty()) << facts.guesses.front();
        } else {
            // Fatal, because the next line calls front(), which needs at least one guess.
            ASSERT_FALSE(facts.guesses.empty());
            EXPECT_NE(facts.guesses.front().find(c.guess), std::string::npos) << facts.guesses.front();
        }
    }
}

// Pairs opening bytes with misleading names to show that content decides. The TGA start has no
// signature to go by, so its name must settle it: the extension counts in either case, but only at
// the very end of the name.
TEST(PictureRead, SignaturesChooseTheReaderAndOnlyATgaNameChoosesTga) {
    struct Case {
        std::string start;
        const char* name;
        std::optional<PictureFormat> format;
    };
    // The size of the BMP's second header starts at byte 14, after "BM" and 12 more bytes. A size
    // of 12 is the OS/2 core header and is accepted, while 13 in the next string matches no
    // header, so "BM" alone is not enough. The explicit length 4 keeps the zero bytes, at which a
    // plain literal would end.
    const std::string bmp_core = std::string("BM") + std::string(12, '\0') + std::string("\x0c\0\0\0", 4);
    const std::string bmp_odd = std::string("BM") + std::string(12, '\0') + std::string("\x0d\0\0\0", 4);
    // Strings with embedded zeros carry an explicit length for the same reason. In the 8SVX row
    // the literal is split because a hex escape takes every hex digit that follows, so "\x10"
    // would otherwise swallow the 8.
    const Case cases[] = {
        {"\x89PNG\r\n\x1a\n....", "a.gif", PictureFormat::png},
        {"GIF87a......", "a.png", PictureFormat::gif},
        {"GIF89a......", "a", PictureFormat::gif},
        {"GIF88a......", "a", std::nullopt},
        {bmp_core, "a.tga", PictureFormat::bmp},
        {bmp_odd, "a.bmp", std::nullopt},
        {std::string("FORM\0\0\0\x10ILBM", 12), "a", PictureFormat::ilbm},
        {std::string("FORM\0\0\0\x10PBM ", 12), "a", PictureFormat::pbm},
        {std::string("FORM\0\0\0\x10" "8SVX", 12), "a.lbm", std::nullopt},
        {std::string("\0\1\1\0", 4), "sheet.TGA", PictureFormat::tga},
        {std::string("\0\1\1\0", 4), "sheet.tga.pcx", std::nullopt},
        {std::string("\x0a\x05\x01\x08", 4), "title.pcx", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.start.data());
        EXPECT_EQ(picture_format(data, c.start.size(), c.name), c.format) << c.name;
    }
    // by content alone, a TGA is no picture
    const std::string tga("\0\1\1\0", 4);
    // This call passes no name, so nothing is left to suggest a TGA and the result must be empty.
    EXPECT_EQ(picture_format(reinterpret_cast<const std::uint8_t*>(tga.data()), tga.size()), std::nullopt);
}

// A fixture cut short anywhere, or claiming a picture far larger than its bytes,
// is refused with one line and no memory taken for the claim.
TEST(PictureRead, DamagedFilesAreOneLineErrors) {
    const Fixture files[] = {
        {"netpbm-8bit.gif", PictureFormat::gif},  {"imagemagick-rle8.bmp", PictureFormat::bmp},
        {"netpbm-8bit.bmp", PictureFormat::bmp},  {"netpbm-8planes.ilbm", PictureFormat::ilbm},
        {"netpbm-uncompressed.ilbm", PictureFormat::ilbm}, {"hand.pbm", PictureFormat::pbm},
        {"pillow-type9.tga", PictureFormat::tga}, {"pillow-type1.tga", PictureFormat::tga},
        {"pillow-grey8.png", PictureFormat::png},
    };
    for (const Fixture& f : files) {
        const Bytes whole = file_bytes(FIXTURES + f.file);
        // The cuts fall at nothing, inside the signature or first header fields, a little further
        // on, halfway, and 40 bytes from the end. The last reaches past trailers such as a PNG's
        // 12-byte IEND chunk or a TGA's 26-byte footer, so picture data is lost as well. Every
        // fixture listed must be longer than 40 bytes, or the unsigned subtraction wraps.
        for (const std::size_t keep : {std::size_t{0}, std::size_t{5}, std::size_t{20}, whole.size() / 2, whole.size() - 40}) {
            SCOPED_TRACE(f.file + std::string(" cut to ") + std::to_string(keep));
            // A vector of exactly the kept length, so the buffer really ends at the cut. When
            // nothing is kept, data() may be null, and the reader must refuse that too.
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
            try {
                // The format is passed in directly, so even a cut that leaves no signature reaches
                // the reader. Returning normally is a failure, and an exception of another type is
                // not caught here and fails the test as well.
                read_indexed_picture(f.format, cut.data(), cut.size());
                ADD_FAILURE() << "read";
            } catch (const PictureError& e) {
                const std::string why = e.what();
                EXPECT_FALSE(why.empty());
                // The message must fit on one line, so a line break anywhere in it is an error.
                EXPECT_EQ(why.find('\n'), std::string::npos) << why;
            }
        }
    }
}

// Overwrites the width and height in otherwise good files and checks which of two limits refuses
// them: the bytes the file really has, or the largest side the caller allows.
TEST(PictureRead, HeadersClaimingMoreThanTheirBytesAreRefused) {
    struct Case {
        const char* file;
        PictureFormat format;
        // Byte offsets of the two size fields from the start of the file. In the ILBM, for
        // instance, BMHD data starts at 20, after the 12-byte FORM head and an 8-byte chunk head.
        std::size_t width_at, height_at;
        bool big_endian;
    };
    const Case cases[] = {
        {"netpbm-8bit.gif", PictureFormat::gif, 6, 8, false},
        {"imagemagick-rle8.bmp", PictureFormat::bmp, 18, 22, false},
        {"netpbm-8planes.ilbm", PictureFormat::ilbm, 20, 22, true},
        {"pillow-type9.tga", PictureFormat::tga, 12, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes file = file_bytes(FIXTURES + c.file);
        for (const std::size_t at : {c.width_at, c.height_at}) {
            // Both orders spell 0x3FFF, which is 16383: FF 3F little-endian, 3F FF big-endian.
            // That is just under the default limit of 16384 a side, so the refusal must come from
            // the comparison with the file's size. In the BMP the fields are four bytes wide and
            // the upper two keep their values.
            file[at] = c.big_endian ? 0x3F : 0xFF;
            file[at + 1] = c.big_endian ? 0xFF : 0x3F;
        }
        try {
            read_indexed_picture(c.format, file.data(), file.size());
            ADD_FAILURE() << "read";
        } catch (const PictureError& e) {
            EXPECT_EQ(std::string(e.what()), "its header claims 16383x16383 pixels, more than its " +
                                                 std::to_string(file.size()) + " bytes can hold");
        }
        PictureReadOptions small;
        // With a smaller limit the same file breaks both rules, and the message expected shows
        // that the side limit is tested first.
        small.limits.largest_side = 4096;
        try {
            read_indexed_picture(c.format, file.data(), file.size(), small);
            ADD_FAILURE() << "read";
        } catch (const PictureError& e) {
            EXPECT_EQ(std::string(e.what()), "its header claims 16383x16383 pixels, more than the 4096 a side this reads");
        }
    }
}

// Files built here for what no fixture's encoder writes: each read, or refused,
// as the readers promise.
Bytes tga(int type, int map_first, int map_length, int map_bits, const Bytes& map, const Bytes& pixels, int w, int h,
          int descriptor = 0x20) {
    // The 18-byte TGA header. Every 16-bit field gets only its low byte, so sizes and map
    // positions must stay below 256. Pixels are always declared as 8 bits, and the default
    // descriptor 0x20 marks the rows as running from the top.
    Bytes f{0, static_cast<std::uint8_t>(map_length > 0 ? 1 : 0), static_cast<std::uint8_t>(type),
            static_cast<std::uint8_t>(map_first), 0, static_cast<std::uint8_t>(map_length), 0,
            static_cast<std::uint8_t>(map_bits), 0, 0, 0, 0, static_cast<std::uint8_t>(w), 0,
            static_cast<std::uint8_t>(h), 0, 8, static_cast<std::uint8_t>(descriptor)};
    f.insert(f.end(), map.begin(), map.end());
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// A FORM of one ILBM: BMHD of `planes`, then CAMG, CMAP and an uncompressed BODY.
Bytes ilbm(int w, int h, int planes, std::uint32_t camg, const Bytes& cmap, const Bytes& body) {
    Bytes chunks;
    // Appends one IFF chunk: a four-letter id, a big-endian length, the data, and a zero byte
    // after odd data so the next chunk starts at an even offset. The length does not count that
    // padding.
    const auto chunk = [&](const char* id, const Bytes& data) {
        chunks.insert(chunks.end(), id, id + 4);
        for (int shift : {24, 16, 8, 0}) chunks.push_back(static_cast<std::uint8_t>(data.size() >> shift));
        chunks.insert(chunks.end(), data.begin(), data.end());
        if (data.size() % 2 != 0) chunks.push_back(0);
    };
    // Width and height are 16-bit big-endian, so their low bytes sit at 1 and 3. All other fields
    // stay zero, including the compression byte at 10, which marks the body as uncompressed.
    Bytes bmhd(20, 0);
    bmhd[1] = static_cast<std::uint8_t>(w), bmhd[3] = static_cast<std::uint8_t>(h), bmhd[8] = static_cast<std::uint8_t>(planes);
    chunk("BMHD", bmhd);
    chunk("CAMG", {static_cast<std::uint8_t>(camg >> 24), static_cast<std::uint8_t>(camg >> 16),
                   static_cast<std::uint8_t>(camg >> 8), static_cast<std::uint8_t>(camg)});
    chunk("CMAP", cmap);
    chunk("BODY", body);
    // sized once and copied into: GCC 12 misreads an insert after a short list as out of bounds
    Bytes f(12 + chunks.size(), 0);
    // Twelve characters and a terminating NUL, of which only the twelve are copied.
    const char form[] = "FORM\0\0\0\0ILBM";
    std::copy(form, form + 12, f.begin());
    // The FORM length covers the four bytes of "ILBM" and the chunks, but not the first eight
    // bytes. Only its lowest byte is written, so the total must stay below 256. The half-brite
    // picture makes 164 bytes of chunks and so 168.
    f[7] = static_cast<std::uint8_t>(chunks.size() + 4);
    std::copy(chunks.begin(), chunks.end(), f.begin() + 12);
    return f;
}

TEST(PictureRead, WhatNoFixtureWritesIsReadAsPromised) {
    // a grey TGA, top-down: its levels are its indices
    {
        PictureFacts facts;
        const Bytes f = tga(3, 0, 0, 0, {}, {0, 7, 200, 255}, 2, 2);
        const IndexedPicture p = read_indexed_picture(PictureFormat::tga, f.data(), f.size(), {}, &facts);
        EXPECT_EQ(p.pixels, (Bytes{0, 7, 200, 255}));
        EXPECT_EQ(p.palette.entries, 256);
        // The green byte of entry 200, showing that the palette made for a grey picture is a ramp
        // in which each level is its own colour. The file has no palette, so making one must be
        // reported as a guess.
        EXPECT_EQ(p.palette.rgb[200 * 3 + 1], 200);
        ASSERT_FALSE(facts.guesses.empty());
    }
    // a 16-bit colour map from entry 2: 5 bits a channel widened, entries 0 and 1 black
    {
        PictureFacts facts;
        // The map words are little-endian: 0x7C1F has red and blue at 31 and green at 0, and
        // 0x03E0 has green alone at 31. Widened, 31 becomes 255, giving magenta for entry 2 and
        // green for entry 3. Descriptor 0 stores the bottom row first, so the rows 2 3 and 3 2
        // come back as 3 2 and 2 3.
        const Bytes f = tga(1, 2, 2, 16, {0x1F, 0x7C, 0xE0, 0x03}, {2, 3, 3, 2}, 2, 2, 0x00);
        const IndexedPicture p = read_indexed_picture(PictureFormat::tga, f.data(), f.size(), {}, &facts);
        EXPECT_EQ(p.pixels, (Bytes{3, 2, 2, 3}));  // bottom-up
        // The count runs from entry 0, not from the map's start: two entries skipped and two given
        // make 4.
        EXPECT_EQ(p.palette.entries, 4);
        EXPECT_EQ(Bytes(p.palette.rgb.begin(), p.palette.rgb.begin() + 12), (Bytes{0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0}));
        EXPECT_EQ(facts.guesses.size(), 2u);
    }
    // extra half-brite: 6 planes, 32 colours given, 32 more made at half
    {
        Bytes cmap(96);
        // Falling values make every entry different. Entry 0 has red 200, so entry 32, its
        // half-bright copy, must have red 100.
        for (std::size_t i = 0; i < cmap.size(); ++i) cmap[i] = static_cast<std::uint8_t>(200 - i);
        // A row of each plane is padded to 16 bits, so even one pixel takes 2 bytes in each of the
        // 6 planes. Plane 5 therefore starts at byte 10, its top bit is the leftmost pixel, and it
        // adds 32 to the index.
        Bytes body(2 * 6, 0);
        body[5 * 2] = 0x80;  // the first pixel's plane 5: index 32
        const Bytes f = ilbm(1, 1, 6, 0x80, cmap, body);
        const IndexedPicture p = read_indexed_picture(PictureFormat::ilbm, f.data(), f.size());
        EXPECT_EQ(p.pixels, Bytes{32});
        EXPECT_EQ(p.palette.entries, 64);
        EXPECT_EQ(p.palette.rgb[32 * 3], 100);
    }
    // a GIF whose first frame has no pixels: the canvas is its background
    {
        Bytes palette(768);
        for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
        const Bytes pixels{3, 1, 4, 1};
        Bytes f = gif_file(2, 2, pixels.data(), palette.data());
        // after the header, the screen and its table: a 0x0 frame, its data a clear code and the end
        const Bytes empty{0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0x00, 0x03, 0x02, 0};
        // The 6-byte signature and 7-byte screen descriptor come before the 768-byte table, so the
        // new frame lands at byte 781, ahead of the original one, which becomes frame 1. Its data
        // bytes 00 03 02 hold two 9-bit codes, lowest bits first: 256 clears the table and 257
        // ends the data.
        f.insert(f.begin() + 13 + 768, empty.begin(), empty.end());
        PictureFacts facts;
        PictureReadOptions options;
        // An empty frame must neither fail nor be skipped: it counts as frame 0, and all four
        // pixels of the canvas stay at index 0.
        EXPECT_EQ(read_indexed_picture(PictureFormat::gif, f.data(), f.size(), options, &facts).pixels, Bytes(4, 0));
        EXPECT_EQ(facts.frames, 2);
        options.frame = 1;
        EXPECT_EQ(read_indexed_picture(PictureFormat::gif, f.data(), f.size(), options).pixels, pixels);
    }
    // a BMP whose header counts more colours than its bits hold
    {
        PictureFacts facts;
        Bytes f = file_bytes(FIXTURES + "netpbm-4bit.bmp");
        // The colour count of the BMP header lies at byte 46, little-endian, so 2C 01 reads as
        // 0x012C. Four bits can address only 16 entries, and the reader must clamp the count and
        // say so instead of refusing the file.
        f[46] = 0x2C, f[47] = 0x01;  // 300
        const IndexedPicture p = read_indexed_picture(PictureFormat::bmp, f.data(), f.size(), {}, &facts);
        EXPECT_EQ(p.palette.entries, 16);
        ASSERT_FALSE(facts.guesses.empty());
        EXPECT_EQ(facts.guesses.front(), "its header counts 300 colours for 4 bits: 16 taken");
    }
}

// Well-formed files that cannot be given as indices into a single palette, or whose layout is not
// supported. The full text is compared, so rewording a message in a reader means changing it here.
TEST(PictureRead, WhatNoOnePaletteHoldsIsRefused) {
    struct Case {
        const char* name;
        Bytes file;
        PictureFormat format;
        int frame;
        const char* why;
    };
    const Case cases[] = {
        {"HAM", ilbm(1, 1, 6, 0x800, Bytes(48), Bytes(12)), PictureFormat::ilbm, 0,
         "a HAM picture holds colours, not indices"},
        {"frames of two colour tables", file_bytes(FIXTURES + "pillow-local-tables.gif"), PictureFormat::gif, 1,
         "frame 1 has a colour table of its own; frames drawn over each other must share one palette"},
        {"true-colour TGA", tga(2, 0, 0, 0, {}, Bytes(12), 2, 2), PictureFormat::tga, 0,
         "TGA type 2; only colour-mapped (types 1 and 9) and grey (3 and 11) TGAs are read"},
        {"16-bit BMP", [] {
             // Byte 28 holds the low byte of the bits per pixel. Changing it alone leaves a file
             // whose depth is the only thing to object to.
             Bytes f = file_bytes(FIXTURES + "netpbm-8bit.bmp");
             f[28] = 16;
             return f;
         }(),
         PictureFormat::bmp, 0, "16 bits a pixel; only 1, 4, 8, 24 and 32-bit BMPs are read"},
        {"24-bit BMP without a palette to map it to", colour_bmp(1, 1, {1, 2, 3, 255}, 24), PictureFormat::bmp, 0,
         "not an indexed BMP"},
    };
    for (const Case& c : cases) {
        PictureReadOptions options;
        options.frame = c.frame;
        try {
            read_indexed_picture(c.format, c.file.data(), c.file.size(), options);
            ADD_FAILURE() << c.name << ": read";
        } catch (const PictureError& e) {
            EXPECT_STREQ(e.what(), c.why) << c.name;
        }
    }
    // the first frame alone has one table
    const Bytes gif = file_bytes(FIXTURES + "pillow-local-tables.gif");
    // With default options only frame 0 is read, so the second colour table does not matter and
    // the same file that was refused above is accepted.
    EXPECT_EQ(read_indexed_picture(PictureFormat::gif, gif.data(), gif.size()).pixels, (Bytes{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(PictureRead, AFramePastAGifsLastOrFramesTooWideAreErrors) {
    const Bytes file = file_bytes(FIXTURES + "pillow-anim.gif");
    PictureReadOptions options;
    // Frames count from 0, so the last of three is frame 2 and 3 is the first number out of range.
    options.frame = 3;
    try {
        read_indexed_picture(PictureFormat::gif, file.data(), file.size(), options);
        ADD_FAILURE() << "read";
    } catch (const PictureError& e) {
        EXPECT_STREQ(e.what(), "it has 3 frames; there is no frame 3");
    }
    // three frames of 19 are wider than 40
    options.frame = 0;
    options.all_frames = true;
    // A single frame, 19 wide, would pass this limit. The strip of 57 does not, so the limit has
    // to be applied to the joined picture.
    options.limits.largest_side = 40;
    try {
        read_indexed_picture(PictureFormat::gif, file.data(), file.size(), options);
        ADD_FAILURE() << "read";
    } catch (const PictureError& e) {
        EXPECT_STREQ(e.what(), "3 frames side by side make 57x11 pixels, more than the 40 a side this reads");
    }
}
// Colour BMPs as colours: rows from the bottom unless the height is negative, padded
// to whole words, blue before red; bit fields only as the usual 8-bit masks.
TEST(PictureRead, TrueColourBmpsReadAsTheirColours) {
    // 3 wide, so each 24-bit row has 3 bytes of padding
    const Bytes rgba = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
    // At 32 bits a row of three pixels takes 12 bytes and needs no padding. The pixel data starts
    // at 54, after headers of 14 and 40 bytes, so the two rows lie at 54 to 65 and 66 to 77, the
    // ranges swapped below.
    Bytes top_down = colour_bmp(3, 2, rgba, 32);
    // turned upside down in the file, and told so by a negative height
    std::swap_ranges(top_down.begin() + 54, top_down.begin() + 66, top_down.begin() + 66);
    // The height field becomes 0xFFFFFFFE, which is -2 as a signed 32-bit value: still two rows,
    // now stored from the top.
    top_down[22] = 0xFE, top_down[23] = top_down[24] = top_down[25] = 0xFF;
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"24 bits", colour_bmp(3, 2, rgba, 24)},
        {"32 bits, its fourth byte not alpha", colour_bmp(3, 2, [&] {
             // The source's alpha is set to 0, yet this case is compared with the same colours as
             // the others. The reader must return 255 for every pixel whatever the fourth byte
             // was.
             Bytes clear = rgba;
             for (std::size_t at = 3; at < clear.size(); at += 4) clear[at] = 0;
             return clear;
         }(), 32)},
        {"32 bits in bit fields", colour_bmp(3, 2, rgba, 32, {0xFF0000, 0xFF00, 0xFF})},
        {"32 bits, top-down", top_down},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(is_colour_bmp(c.file.data(), c.file.size())) << c.name;
        const ColourPicture p = read_bmp_colours(c.file.data(), c.file.size(), PictureLimits{});
        EXPECT_EQ(p.width, 3) << c.name;
        EXPECT_EQ(p.height, 2) << c.name;
        EXPECT_EQ(p.rgba, rgba) << c.name;
    }
    // with a palette, each colour to the first index that holds it
    Palette palette;
    palette.entries = 8;
    for (int i = 0; i < 6; ++i) {
        // Pixel i's colour goes to entry 7 - i, so the six pixels fill entries 7 down to 2. With
        // the first pixel's colour also at entry 0, that pixel must map to 0 and not 7, and the
        // rest to 6, 5, 4, 3 and 2.
        for (int k = 0; k < 3; ++k) palette.rgb[(7 - i) * 3 + k] = rgba[i * 4 + k];
    }
    palette.rgb[0] = 1, palette.rgb[1] = 2, palette.rgb[2] = 3;  // 0 holds 7's colour too
    PictureReadOptions options;
    // Only the address is stored, so the palette must stay alive until the read is done.
    options.map_to = &palette;
    const Bytes file = colour_bmp(3, 2, rgba, 24);
    const IndexedPicture mapped = read_indexed_picture(PictureFormat::bmp, file.data(), file.size(), options);
    EXPECT_EQ(mapped.pixels, (Bytes{0, 6, 5, 4, 3, 2}));
    // The palette comes back as it was given, duplicate included, so the indices remain valid for
    // the caller's own copy.
    EXPECT_EQ(mapped.palette.rgb, palette.rgb);
    // The first 100 bytes are enough to tell an indexed BMP from a colour one, as the depth stands
    // in the headers. The temporary vector lives until the whole expression ends, so its pointer
    // is good for the call.
    EXPECT_FALSE(is_colour_bmp(file_bytes(FIXTURES + "netpbm-8bit.bmp").data(), 100));
}

TEST(PictureRead, TrueColourBmpsThatDoNotReadAreRefused) {
    const Bytes one = {9, 9, 9, 255};
    Bytes huge = colour_bmp(1, 1, one, 24);
    // Sets the low two bytes of width and height. The file is 54 bytes of headers, one 3-byte
    // pixel and one byte of padding. The claim is also too large for those bytes, but the side
    // limit is what must answer.
    huge[18] = huge[19] = huge[22] = huge[23] = 0xFF;  // 65535 x 65535 in 58 bytes
    Bytes cut = colour_bmp(4, 4, Bytes(64, 1), 24);
    // Four 24-bit pixels make rows of 12 bytes with no padding, so 47 of the 48 data bytes remain.
    // They hold three whole rows, which is the count the message gives.
    cut.pop_back();  // one byte short of its last row
    Bytes packed = colour_bmp(1, 1, one, 24);
    // Byte 30 is the compression field, and 1 is run-length packing, which belongs to 8-bit
    // pictures and does not go with 24 bits.
    packed[30] = 1;
    struct Case {
        const char* name;
        Bytes file;
        const char* why;
    };
    // The masks row swaps red and blue: all three are 8 bits wide, but red lies in the lowest
    // byte. Eight-bit masks are therefore not enough; they must also stand in the usual places.
    const Case cases[] = {
        {"a header claiming 65535x65535", huge,
         "its header claims 65535x65535 pixels, more than the 16384 a side this reads"},
        {"rows cut short", cut, "its pixel data ends early: 3 of 4 rows"},
        {"masks of another layout", colour_bmp(1, 1, one, 32, {0xFF, 0xFF00, 0xFF0000}),
         "bit fields other than 8-bit red, green and blue"},
        {"run-length packing", packed, "compression 1 at 24 bits a pixel; only uncompressed 24-bit BMPs are read"},
    };
    for (const Case& c : cases) {
        try {
            // Calls the colour reader directly, so a refusal comes from its own checks and not
            // from the lack of a palette to map to.
            read_bmp_colours(c.file.data(), c.file.size(), PictureLimits{});
            ADD_FAILURE() << c.name << ": read";
        } catch (const PictureError& e) {
            EXPECT_STREQ(e.what(), c.why) << c.name;
        }
    }
}
}  // namespace
