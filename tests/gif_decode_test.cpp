// The browser build's GIF decoder, without giflib, against giflib itself: on every
// GIF the tests hold and on damaged and crafted ones, each record, table and line
// of indices is the same, the frames drawn from them are the same picture with the
// same facts, and a file one refuses the other refuses with the same line. The one
// difference on purpose: a code past its table, which giflib turns into made-up
// pixels, is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pictures/gif_decode.h"
#include "formats/pictures/gif_read.h"
#include "formats/pictures/gif_stream.h"
#include "formats/pictures/gif_write.h"
#include "support/bytes_match.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string PAST_TABLE = "not a readable GIF: a code names an entry its table does not hold yet";

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a stream gives of a file, as text and indices, up to its refusal: each
// frame's lines, or with `first_only` the first frame's, the others passed unread
// as a reader passes frames it does not draw.
std::string transcript(GifOpener open, const Bytes& file, bool first_only = false) {
    std::string out;
    const auto table = [&](const std::optional<GifTable>& t) {
        if (!t) return std::string(" no table");
        return " table " + std::to_string(t->entries) + "/" + std::to_string(t->bits) + " " +
               std::string(t->rgb.begin(), t->rgb.begin() + t->entries * 3);
    };
    try {
        const std::unique_ptr<GifStream> gif = open(file.data(), file.size());
        const GifScreen& s = gif->screen();
        out += "screen " + std::to_string(s.width) + "x" + std::to_string(s.height) + " background " +
               std::to_string(s.background) + table(s.table) + "\n";
        for (int images = 0;;) {
            const GifStream::Record r = gif->record();
            if (r == GifStream::Record::unreadable) {
                out += gif->all_read() ? "unreadable at the end\n" : "unreadable\n";
                gif->throw_unreadable();
            }
            if (r == GifStream::Record::end) return out + "end\n";
            if (r == GifStream::Record::extension) {
                const std::optional<GifControl> c = gif->extension();
                out += c ? "control " + std::to_string(c->disposal) + " " + std::to_string(c->transparent) + "\n"
                         : "extension\n";
                continue;
            }
            const GifImage i = gif->image();
            out += "image " + std::to_string(i.left) + "," + std::to_string(i.top) + " " + std::to_string(i.width) + "x" +
                   std::to_string(i.height) + (i.interlaced ? " interlaced" : "") + table(i.table) + "\n";
            if ((first_only && images++ > 0) || i.width == 0 || i.height == 0) {
                gif->skip_image();
                continue;
            }
            Bytes row(std::size_t(i.width));
            for (int y = 0; y < i.height; ++y) {
                gif->line(row.data(), i.width);
                out.append(row.begin(), row.end());
            }
            out += "\n";
        }
    } catch (const PictureError& e) {
        return out + "refused: " + e.what() + "\n";
    }
}

// The picture drawn from one stream's records, with the facts and the refusal.
struct Drawn {
    IndexedPicture picture;
    PictureFacts facts;
    std::string refusal;
};
Drawn drawn(GifOpener open, const Bytes& file, const PictureReadOptions& options) {
    Drawn d;
    try {
        d.picture = read_gif_with(open, file.data(), file.size(), options, d.facts);
    } catch (const PictureError& e) {
        d.refusal = e.what();
    }
    return d;
}

// What one reading of the file differs in, or "" when it has none.
std::string difference(const Bytes& file, const PictureReadOptions& options) {
    const Drawn want = drawn(open_gif_stream, file, options);
    const Drawn got = drawn(open_own_gif_stream, file, options);
    const auto names = [](const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines) all += line + "; ";
        return all;
    };
    if (got.refusal != want.refusal) return "refused with \"" + got.refusal + "\", giflib \"" + want.refusal + "\"";
    const IndexedPicture &g = got.picture, &w = want.picture;
    if (g.width != w.width || g.height != w.height || g.transparent != w.transparent) return "size or transparency";
    if (g.pixels != w.pixels) return "indices: " + std::string(bytes_match(g.pixels, w.pixels, w.width).message());
    if (g.palette.entries != w.palette.entries || g.palette.rgb != w.palette.rgb) return "palette";
    const PictureFacts &gf = got.facts, &wf = want.facts;
    if (gf.kind != wf.kind || gf.width != wf.width || gf.height != wf.height || gf.bits_per_pixel != wf.bits_per_pixel ||
        gf.frames != wf.frames || gf.palette_entries != wf.palette_entries || gf.guesses != wf.guesses) {
        return "facts: " + gf.kind + " " + std::to_string(gf.frames) + " " + names(gf.guesses) + "; giflib's " + wf.kind +
               " " + std::to_string(wf.frames) + " " + names(wf.guesses);
    }
    return "";
}

// The readings a user asks for: the first frame, the second, every frame.
std::vector<PictureReadOptions> readings() {
    std::vector<PictureReadOptions> all(3);
    all[1].frame = 1;
    all[2].all_frames = true;
    return all;
}

// Where both decoders give the same records, or ours alone refuses a code past its
// table where giflib's went on.
::testing::AssertionResult agree(const Bytes& file) {
    for (const bool first_only : {false, true}) {
        const std::string want = transcript(open_gif_stream, file, first_only);
        const std::string got = transcript(open_own_gif_stream, file, first_only);
        if (got == want) continue;
        const std::string refused = "refused: " + PAST_TABLE + "\n";
        if (got.size() > refused.size() && got.compare(got.size() - refused.size(), refused.size(), refused) == 0 &&
            want.compare(0, got.size() - refused.size(), got, 0, got.size() - refused.size()) == 0) {
            continue;
        }
        std::size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        return ::testing::AssertionFailure() << "the records differ from byte " << at << " of their account: ours ends \""
                                             << got.substr(got.rfind('\n', got.size() - 2) + 1) << "\", giflib's \""
                                             << want.substr(want.rfind('\n', want.size() - 2) + 1) << "\"";
    }
    return ::testing::AssertionSuccess();
}

std::vector<fs::path> gifs() {
    std::vector<fs::path> out;
    for (const char* folder : {"fixtures/pictures", "fuzz/corpus/gif"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(KELMOSA_TESTS) / folder)) {
            if (entry.path().extension() == ".gif") out.push_back(entry.path());
        }
    }
    return out;
}

// A picture of noise, which fills the LZW table many times over: giflib's encoder
// clears it when it is full.
Bytes noise_gif(int side) {
    Bytes pixels(std::size_t(side) * side), palette(768);
    std::uint32_t seed = 12345;
    for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    for (int i = 0; i < 768; ++i) palette[std::size_t(i)] = static_cast<std::uint8_t>(i * 7);
    return gif_file(side, side, pixels.data(), palette.data());
}

// Crafted files: a screen with a global table of 256 greys, and frames whose codes
// are given one by one, 9 bits each (a table that stays under 512 entries).
Bytes lzw_blocks(const std::vector<int>& codes) {
    Bytes packed;
    std::uint32_t bits = 0;
    int held = 0;
    for (const int code : codes) {
        bits |= std::uint32_t(code) << held;
        for (held += 9; held >= 8; held -= 8, bits >>= 8) packed.push_back(static_cast<std::uint8_t>(bits));
    }
    if (held > 0) packed.push_back(static_cast<std::uint8_t>(bits));
    Bytes out;
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + std::ptrdiff_t(at), packed.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
    return out;
}
Bytes frame(int width, int height, const std::vector<int>& codes, int flags = 0, int code_size = 8) {
    Bytes f = {',', 0, 0, 0, 0, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(flags)};
    // a table of its own: black, then white
    if ((flags & 0x80) != 0) {
        f.insert(f.end(), 3, 0);
        f.insert(f.end(), (std::size_t{6} << (flags & 7)) - 3, 0xFF);
    }
    f.push_back(static_cast<std::uint8_t>(code_size));
    const Bytes data = lzw_blocks(codes);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}
Bytes crafted(int width, int height, const std::vector<Bytes>& records, bool trailer = true) {
    Bytes f = {'G', 'I', 'F', '8', '9', 'a', static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 0xF7, 0, 0};
    for (int i = 0; i < 256; ++i) f.insert(f.end(), 3, static_cast<std::uint8_t>(i));
    for (const Bytes& r : records) f.insert(f.end(), r.begin(), r.end());
    if (trailer) f.push_back(';');
    return f;
}
constexpr int CLEAR = 256, END = 257;

TEST(GifDecode, GivesWhatGiflibGivesOfEveryGif) {
    const std::vector<fs::path> files = gifs();
    ASSERT_GE(files.size(), 9u);
    for (const fs::path& path : files) {
        const Bytes file = file_bytes(path);
        const std::string name = path.filename().string();
        EXPECT_EQ(transcript(open_own_gif_stream, file), transcript(open_gif_stream, file)) << name;
        EXPECT_EQ(transcript(open_own_gif_stream, file).find("refused"), std::string::npos) << name;
        for (const PictureReadOptions& options : readings()) {
            if (options.frame == 1 && drawn(open_gif_stream, file, {}).facts.frames < 2) continue;
            EXPECT_EQ(difference(file, options), "") << name << " frame " << options.frame << (options.all_frames ? " (all)" : "");
        }
    }
    const Bytes noise = noise_gif(160);
    EXPECT_EQ(transcript(open_own_gif_stream, noise), transcript(open_gif_stream, noise));
    EXPECT_EQ(difference(noise, {}), "");
}

// Each damaged or crafted file read, or refused with its line, as giflib does.
TEST(GifDecode, RefusesWhatGiflibRefusesWithItsLine) {
    Bytes interlaced = crafted(1, 5, {frame(1, 5, {CLEAR, 0, 1, 2, 3, 4, END}, 0x40)});
    Bytes no_trailer = crafted(2, 1, {frame(2, 1, {CLEAR, 1, 2, END})}, false);
    Bytes wrong_last_byte = no_trailer;
    wrong_last_byte.push_back(0x00);
    Bytes wrong_record = wrong_last_byte;
    wrong_record.push_back(';');
    Bytes mid_frame = crafted(2, 1, {frame(2, 1, {CLEAR, 1, 2, END})});
    mid_frame.resize(mid_frame.size() - 4);  // in the frame's one sub-block
    Bytes short_screen = crafted(2, 1, {});
    short_screen.resize(400);  // within the global table
    Bytes not_gif = crafted(1, 1, {frame(1, 1, {1, END})});
    not_gif[0] = 'X';
    struct Case {
        const char* name;
        Bytes file;
        const char* refusal;  // nullptr: read
    };
    const Case cases[] = {
        {"a plain frame", crafted(3, 1, {frame(3, 1, {CLEAR, 1, 2, 3, END})}), nullptr},
        {"a code for the entry it makes", crafted(6, 1, {frame(6, 1, {CLEAR, 1, 258, 259, END})}), nullptr},
        {"no clear code first", crafted(2, 1, {frame(2, 1, {5, 258, END})}), nullptr},
        {"an interlaced frame", interlaced, nullptr},
        {"a frame with no trailer", no_trailer, nullptr},
        {"a last byte that names no record", wrong_last_byte, nullptr},
        {"a frame of no pixels", crafted(1, 1, {frame(0, 1, {CLEAR, END}), frame(1, 1, {CLEAR, 9, END})}), nullptr},
        {"image data of no sub-blocks", crafted(3, 1, {frame(3, 1, {})}), "not a readable GIF: Image is defective, decoding aborted"},
        {"a code past the table first", crafted(2, 1, {frame(2, 1, {CLEAR, 300, END})}),
         "not a readable GIF: Image is defective, decoding aborted"},
        {"the end code too soon", crafted(3, 1, {frame(3, 1, {CLEAR, 1, END})}),
         "not a readable GIF: Image EOF detected before image complete"},
        {"data that stops before its end code", crafted(9, 1, {frame(9, 1, {CLEAR, 1, 2})}),
         "not a readable GIF: Image is defective, decoding aborted"},
        {"a file ending mid-frame", mid_frame, "not a readable GIF: the file ends early"},
        {"a byte that names no record", wrong_record, "not a readable GIF: Wrong record type detected"},
        {"first codes of 10 bits", crafted(1, 1, {frame(1, 1, {1, END}, 0, 9)}), "not a readable GIF: the file ends early"},
        {"a screen cut in its table", short_screen, "not a readable GIF: the file ends early"},
        {"no GIF", not_gif, "not a readable GIF: Data is not in GIF format"},
        {"no frames", crafted(1, 1, {}), "no picture in it: a GIF without frames"},
        {"a 1x1 screen claiming a huge frame", crafted(1, 1, {frame(65535, 65535, {CLEAR, 1, END})}),
         "its header claims 65535x65535 pixels, more than the 16384 a side this reads"},
        {"a 1x1 screen claiming a frame its bytes cannot hold", crafted(1, 1, {frame(4000, 4000, {CLEAR, 1, END})}),
         "its header claims 4000x4000 pixels, more than its 799 bytes can hold"},
        {"an index past the frame's own table", crafted(1, 1, {frame(1, 1, {CLEAR, 5, END}, 0x80)}),
         "the pixel at 0,0 of frame 0 has index 5, past its palette of 2 colours"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transcript(open_own_gif_stream, c.file), transcript(open_gif_stream, c.file)) << c.name;
        EXPECT_EQ(difference(c.file, {}), "") << c.name;
        EXPECT_EQ(difference(c.file, readings()[2]), "") << c.name;
        EXPECT_EQ(drawn(open_own_gif_stream, c.file, {}).refusal, c.refusal != nullptr ? c.refusal : "") << c.name;
    }
}

// A code past the table, after the first: giflib makes a pixel up for it; ours
// refuses the file.
TEST(GifDecode, RefusesACodePastItsTable) {
    const Bytes file = crafted(3, 1, {frame(3, 1, {CLEAR, 1, 300, END})});
    EXPECT_EQ(drawn(open_gif_stream, file, {}).refusal, "");
    EXPECT_EQ(drawn(open_own_gif_stream, file, {}).refusal, PAST_TABLE);
}

// Every file cut short, and every byte of the smaller files changed, reads or is
// refused the same way by both.
TEST(GifDecode, AgreesOnEveryCutAndEveryChangedByte) {
    std::vector<Bytes> files;
    for (const fs::path& path : gifs()) {
        const Bytes file = file_bytes(path);
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
    for (const Bytes& file : files) {
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            const Bytes part(file.begin(), file.begin() + std::ptrdiff_t(cut));
            ASSERT_TRUE(agree(part)) << "cut at " << cut << " of " << file.size();
        }
        if (file.size() > 1600) continue;
        for (std::size_t at = 0; at < file.size(); ++at) {
            // 0 and 1 among them: first codes of 1 and 2 bits
            for (const int value : {0x00, 0x01, 0x02, 0xFF, file[at] ^ 0x10, file[at] ^ 0x80}) {
                Bytes changed = file;
                changed[at] = static_cast<std::uint8_t>(value);
                ASSERT_TRUE(agree(changed)) << "byte " << at << " of " << file.size() << " set to " << value;
            }
        }
    }
}
}  // namespace
