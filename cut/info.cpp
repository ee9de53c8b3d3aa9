// `info`: what a file holds, header and data, for every picture kelmosa-cut reads.
#include <array>
#include <cstdio>
#include <optional>

#include "cut/commands.h"
#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/json_text.h"
#include "cut/pcx_read.h"
#include "formats/pictures/bmp_colours.h"
#include "formats/pictures/picture_read.h"
#include "formats/pictures/png_read.h"
#include "cut/read_picture.h"
#include "formats/sprite.h"

namespace {
// The indices a picture uses, as ranges: "0-3 7 15".
std::string indices_used(const Picture& p, int& count) {
    // Marking the values first makes the ranges come out ascending whatever order the pixels are
    // in; a picture without pixels gives "" and a count of 0.
    std::array<bool, 256> used{};
    for (const std::uint8_t v : p.pixels) used[v] = true;
    std::string text;
    count = 0;
    for (int i = 0; i < 256;) {
        if (!used[i]) {
            ++i;
            continue;
        }
        // The range is stretched while the next index is used too: pixels 9, 5, 6, 6 give 5-6 and
        // then 9, so "5-6 9" with a count of 3.
        int j = i;
        while (j + 1 < 256 && used[j + 1]) ++j;
        count += j - i + 1;
        if (!text.empty()) text += ' ';
        text += j == i ? std::to_string(i) : std::to_string(i) + "-" + std::to_string(j);
        i = j + 1;
    }
    return text;
}

// Fields in the order they were added, printed as "key: value" lines or as JSON.
struct Fields {
    // A list of pairs and not a map, so the order of the calls that add fields is the order
    // printed. Keys are not compared, so one added twice is printed twice.
    std::vector<std::pair<std::string, std::string>> items;  // value already JSON
    void number(const std::string& key, long long v) { items.emplace_back(key, std::to_string(v)); }
    void text(const std::string& key, const std::string& v) { items.emplace_back(key, json_string(v)); }
    void flag(const std::string& key, bool v) { items.emplace_back(key, v ? "true" : "false"); }
    std::string as_json() const {
        std::string out = "{";
        for (std::size_t k = 0; k < items.size(); ++k) {
            // The separator goes before a field, so no comma follows the last.
            out += (k == 0 ? "\n  " : ",\n  ") + json_string(items[k].first) + ": " + items[k].second;
        }
        return out + "\n}\n";
    }
    std::string as_lines() const {
        std::string out;
        for (const auto& [key, value] : items) {
            // Only text fields begin with a quote, as numbers and flags are added bare. The outer
            // quotes are cut off, while any escapes inside stay as json_string left them.
            const bool quoted = value.size() >= 2 && value.front() == '"';
            out += key + ": " + (quoted ? value.substr(1, value.size() - 2) : value) + "\n";
        }
        return out;
    }
};

// What a reader had to guess, one after another.
std::string guesses_of(const PictureFacts& facts) {
    std::string text;
    for (const std::string& g : facts.guesses) text += (text.empty() ? "" : "; ") + g;
    return text;
}

const char* png_type_name(int type) {
    // PNG defines these five colour types; another number, such as 1 or 5, ends in "unknown".
    switch (type) {
    case 0: return "grey";
    case 2: return "RGB";
    case 3: return "indexed";
    case 4: return "grey and alpha";
    case 6: return "RGBA";
    }
    return "unknown";
}

// A picture's size and the indices it uses.
void add_picture(Fields& f, const Picture& p) {
    f.number("width", p.width);
    f.number("height", p.height);
    int count = 0;
    // Has to run before the count is added, because it also fills count.
    const std::string used = indices_used(p, count);
    f.number("indices_count", count);
    f.text("indices", used);
}

// The picture as the other commands read it, --palette and --frame taken.
std::shared_ptr<const Picture> read_as_commands_do(CutRun& run, const Source& source) {
    // Declared at this level since options keeps only a pointer to it, which must stay good until
    // read_picture returns. Without --palette the pointer keeps its default.
    Palette palette;
    ReadOptions options;
    options.frame = source.frame;
    if (!source.palette.empty()) {
        palette = read_palette_file(run, source.palette);
        options.palette = &palette;
    }
    return read_picture(run, source.path, options);
}

void add_pcx_header(Fields& f, const Bytes& file) {
    const PcxFacts p = pcx_facts(file);
    f.text("kind", "PCX");
    f.number("manufacturer", p.manufacturer);
    f.number("version", p.version);
    f.number("encoding", p.encoding);
    f.number("bits", p.bits);
    f.number("planes", p.planes);
    f.text("window", std::to_string(p.xmin) + "," + std::to_string(p.ymin) + "," + std::to_string(p.xmax) + "," +
                         std::to_string(p.ymax));
    f.number("bytes_per_line", p.bytes_per_line);
    f.flag("scan_lines", p.scan_lines);
    f.flag("ends_early", p.ends_early);
    f.flag("palette_marker", p.has_marker);
}

// A PNG's header, and the picture when it has indices to show: an indexed or grey
// one, or any with --palette; else its size.
std::optional<Picture> add_png(CutRun& run, const Source& source, const Bytes& file, Fields& f) {
    PngFacts p;
    try {
        p = png_facts(file.data(), file.size());
    } catch (const PictureError& e) {
        // Rethrown as a Failure so that the report names the file.
        throw Failure(source.path, e.what());
    }
    f.text("kind", "PNG");
    f.text("colour_type", png_type_name(p.colour_type));
    f.number("bits", p.bit_depth);
    f.flag("interlaced", p.interlace != 0);
    f.number("palette_entries", p.palette_entries);
    f.number("transparent_entries", p.transparent_entries);
    // Without --palette only indexed PNGs and greys of up to 8 bits go on: a 16-bit grey stops
    // here, as RGB does. With a palette given, each colour type goes on to read_coded.
    if (!(p.colour_type == 3 || (p.colour_type == 0 && p.bit_depth <= 8) || !source.palette.empty())) {
        // colours without indices: their size still, as a colour BMP's
        f.number("width", p.width);
        f.number("height", p.height);
        // Width and height are already added, so the empty result keeps info_command from calling
        // add_picture, which would add them again.
        return std::nullopt;
    }
    Palette palette;
    ReadOptions options;
    if (!source.palette.empty()) {
        palette = read_palette_file(run, source.palette);
        options.palette = &palette;
    }
    PictureFacts facts;
    Picture coded = read_coded(source.path, file, PictureFormat::png, options, &facts);
    f.number("frames", 1);
    f.text("guessed", guesses_of(facts));
    return coded;
}

// Colours, not indices: a BMP's facts and its size, as a colour PNG's.
void add_colour_bmp(const Source& source, const Bytes& file, Fields& f) {
    // The reader below is called for these facts alone and its picture is dropped. Colours are
    // expected to end in PictureNeedsPalette, which is let pass, so the fields further down count
    // on facts being filled by then.
    PictureFacts facts;
    try {
        read_indexed_picture(PictureFormat::bmp, file.data(), file.size(), {}, &facts);
    } catch (const PictureNeedsPalette&) {
    } catch (const PictureError& e) {
        throw Failure(source.path, e.what());
    }
    // info_command comes here only after is_colour_bmp said yes, which is what value() relies on.
    const ColourPicture colours = read_colour_picture(source.path, file).value();
    f.text("kind", "BMP");
    f.text("variant", facts.kind);
    f.number("bits", facts.bits_per_pixel);
    f.number("frames", 1);
    f.number("palette_entries", 0);
    f.number("width", colours.width);
    f.number("height", colours.height);
}

// A picture of the other readers: what its reader found and guessed.
Picture add_coded(const Source& source, const Bytes& file, PictureFormat format, Fields& f) {
    ReadOptions options;
    options.frame_index = source.frame_index;
    options.all_frames = source.all_frames;
    PictureFacts facts;
    // Fills facts along with the picture, so the fields taken from facts can only be added after
    // it.
    Picture coded = read_coded(source.path, file, format, options, &facts);
    f.text("kind", picture_format_name(format));
    f.text("variant", facts.kind);
    f.number("bits", facts.bits_per_pixel);
    f.number("frames", facts.frames);
    f.number("palette_entries", facts.palette_entries);
    f.text("guessed", guesses_of(facts));
    return coded;
}

void add_sprite_header(const Bytes& file, Fields& f) {
    const SpriteSize size = read_sprite_size(file.data());
    f.text("kind", "sprite");
    f.number("sprite_width", size.width);
    f.number("sprite_height", size.height);
    // What is left after the size words and the pixels: 0 for a file that fits exactly, and below
    // 0 for one that ends before its last pixel, hence the signed casts.
    f.number("extra_bytes", static_cast<long long>(file.size()) - SPRITE_SIZE_BYTES -
                                static_cast<long long>(sprite_pixel_bytes(size)));
}
}  // namespace

// Collects the fields before printing, so a file that fails halfway prints nothing on standard
// output. The branches add what is particular to a kind first, then the size and, where there are
// any, the indices.
void info_command(CutRun& run, const InfoOptions& o) {
    const Bytes file = read_input(run, o.source.path);
    const PictureKind kind = picture_kind(o.source.path, file, o.source.frame);
    Fields f;
    f.text("file", o.source.path);
    f.number("bytes", static_cast<long long>(file.size()));
    if (kind == PictureKind::pcx) {
        add_pcx_header(f, file);
        add_picture(f, *read_as_commands_do(run, o.source));
    } else if (kind == PictureKind::png) {
        if (const std::optional<Picture> coded = add_png(run, o.source, file, f)) add_picture(f, *coded);
    } else if (kind == PictureKind::bmp && is_colour_bmp(file.data(), file.size())) {
        // Tested ahead of the general case, so only a BMP of colours stops here and one with
        // indices goes on to the branches below.
        add_colour_bmp(o.source, file, f);
    } else if (const auto format = coded_format(kind)) {
        const Picture coded = add_coded(o.source, file, *format, f);
        add_picture(f, coded);
    } else {
        // None of the kinds above matched, so the file is taken as a sprite.
        add_sprite_header(file, f);
        add_picture(f, *read_as_commands_do(run, o.source));
    }
    const std::string text = o.json ? f.as_json() : f.as_lines();
    std::fputs(text.c_str(), stdout);
}
