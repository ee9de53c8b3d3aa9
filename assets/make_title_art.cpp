// Draws KELMOSA's title picture, its seven title sprites and the sample pictures
// from the text sources in assets/art, and writes them into the run folder.
//
//   make_title_art SCRIPT OUT_DIR [NAME...]
//
// SCRIPT names the palette, fonts and images, then one block per file to write.
// With NAMEs, the files the script writes must be exactly those: the build lists
// them as its outputs, and the two lists must not drift apart.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/art_draw.h"
#include "assets/art_source.h"
#include "formats/pcx_writer.h"
#include "formats/sprite_writer.h"

namespace {
using namespace art;

// Runs the script once, top to bottom: source lines fill `Sources`, and each picture or sprite
// block draws onto its own canvas as its lines are read. Names are looked up at the moment of
// drawing, so a palette, font, image or group has to stand above the line that uses it. `main`
// writes nothing until the whole script has run and the file names have been compared, so an error
// in the script leaves the output folder as it was. The PCX pictures share the one palette held
// when the script ends.
struct Sources {
    std::filesystem::path folder;
    Palette palette;
    bool has_palette = false;
    std::map<std::string, Font> fonts;
    std::map<std::string, Image> images;
    std::map<std::string, std::vector<Line>> groups;  // drawing commands played by "use"
};

// Checks the word's index itself, unlike `font` and `image`, which rely on `want_words` having run
// first.
std::uint8_t colour(const Sources& s, const Line& line, std::size_t word) {
    if (word >= line.words.size()) fail(line.where, "missing a colour");
    const auto found = s.palette.by_name.find(line.words[word]);
    if (found == s.palette.by_name.end()) fail(line.where, "no colour named '" + line.words[word] + "'");
    return static_cast<std::uint8_t>(found->second);
}

// The reference points into the map, whose entries stay put when others are added.
const Font& font(const Sources& s, const Line& line, std::size_t word) {
    const auto found = s.fonts.find(line.words[word]);
    if (found == s.fonts.end()) fail(line.where, "no font named '" + line.words[word] + "'");
    return found->second;
}

const Image& image(const Sources& s, const Line& line, std::size_t word) {
    const auto found = s.images.find(line.words[word]);
    if (found == s.images.end()) fail(line.where, "no image named '" + line.words[word] + "'");
    return found->second;
}

// The limits count the command word too: "fill COLOUR" is two words.
void want_words(const Line& line, std::size_t low, std::size_t high, const char* usage) {
    if (line.words.size() < low || line.words.size() > high) fail(line.where, std::string("want: ") + usage);
}

// A position word: a number, or "center" for what centres `width` on the canvas.
int position(const Canvas& canvas, const Line& line, std::size_t word, int width) {
    // On a 320-wide canvas a width of 100 gives x = 110. Something wider than the canvas gives a
    // negative x: 330 gives -5.
    if (word < line.words.size() && line.words[word] == "center") return (canvas.width - width) / 2;
    return to_int(line, word);
}

// Plays one line by its first word, so the line must not be empty. Each branch checks the word
// count before it reads any argument. `depth` is 0 for a line of the block itself and one more for
// each group entered.
void draw(Canvas& canvas, const Sources& s, const Line& line, int depth = 0) {
    const std::string& op = line.words[0];
    auto n = [&](std::size_t word) { return to_int(line, word); };
    if (op == "use") {
        want_words(line, 2, 2, "use GROUP");
        const auto found = s.groups.find(line.words[1]);
        if (found == s.groups.end()) fail(line.where, "no group named '" + line.words[1] + "'");
        // A stored group may name itself, and this is what ends that recursion. A `use` at depth 8
        // still plays its group; one at depth 9 fails.
        if (depth > 8) fail(line.where, "groups nested too deep");
        for (const Line& inner : found->second) draw(canvas, s, inner, depth + 1);
    } else if (op == "fill") {
        want_words(line, 2, 2, "fill COLOUR");
        // The far corner is the last column and row, not one past them.
        fill_rect(canvas, 0, 0, canvas.width - 1, canvas.height - 1, colour(s, line, 1));
    } else if (op == "rect") {
        want_words(line, 6, 6, "rect X1 Y1 X2 Y2 COLOUR");
        fill_rect(canvas, n(1), n(2), n(3), n(4), colour(s, line, 5));
    } else if (op == "ramp") {
        want_words(line, 7, 7, "ramp X1 Y1 X2 Y2 FIRST LAST");
        vertical_ramp(canvas, n(1), n(2), n(3), n(4), colour(s, line, 5), colour(s, line, 6));
    } else if (op == "ellipse") {
        want_words(line, 6, 6, "ellipse CX CY RX RY COLOUR");
        fill_ellipse(canvas, n(1), n(2), n(3), n(4), colour(s, line, 5));
    } else if (op == "roundrect") {
        want_words(line, 7, 7, "roundrect X1 Y1 X2 Y2 RADIUS COLOUR");
        fill_round_rect(canvas, n(1), n(2), n(3), n(4), n(5), colour(s, line, 6));
    } else if (op == "line") {
        want_words(line, 6, 6, "line X1 Y1 X2 Y2 COLOUR");
        draw_line(canvas, n(1), n(2), n(3), n(4), colour(s, line, 5));
    } else if (op == "triangle") {
        want_words(line, 8, 8, "triangle X1 Y1 X2 Y2 X3 Y3 COLOUR");
        fill_triangle(canvas, n(1), n(2), n(3), n(4), n(5), n(6), colour(s, line, 7));
    } else if (op == "pixel") {
        want_words(line, 4, 4, "pixel X Y COLOUR");
        canvas.set(n(1), n(2), colour(s, line, 3));
    } else if (op == "speckle") {
        want_words(line, 8, 99, "speckle X1 Y1 X2 Y2 COLOUR PER_MILLE SEED [OVER_COLOUR...]");
        std::vector<std::uint8_t> over;
        // Words 0 to 7 are required, so a ninth word is the first OVER_COLOUR. With exactly eight
        // words `over` stays empty.
        for (std::size_t word = 8; word < line.words.size(); ++word) over.push_back(colour(s, line, word));
        speckle(canvas, n(1), n(2), n(3), n(4), colour(s, line, 5), n(6), n(7), over);
    } else if (op == "image") {
        want_words(line, 4, 5, "image NAME X Y [flip]");
        stamp(canvas, image(s, line, 1), n(2), n(3), line.words.size() == 5 && line.words[4] == "flip");
    } else if (op == "repeat") {
        want_words(line, 7, 8, "repeat NAME X Y DX DY COUNT [flip]");
        // Each copy is placed from the start, not from the copy before: X 10, DX 16 and COUNT 3
        // stamp at 10, 26 and 42. A COUNT of 0 or less draws nothing.
        for (int i = 0; i < n(6); ++i)
            stamp(canvas, image(s, line, 1), n(2) + i * n(4), n(3) + i * n(5),
                  line.words.size() == 8 && line.words[7] == "flip");
    } else if (op == "outline") {
        want_words(line, 2, 2, "outline COLOUR");
        outline(canvas, colour(s, line, 1));
    } else if (op == "text") {
        want_words(line, 7, 7, "text FONT X Y SCALE COLOUR \"TEXT\"");
        const Font& f = font(s, line, 1);
        // The width depends on the scale, word 4, so that is read before x can be worked out.
        const int x = position(canvas, line, 2, text_width(f, line.words[6], n(4)));
        draw_text(canvas, f, x, n(3), n(4), colour(s, line, 5), line.words[6]);
    } else if (op == "ctext") {
        want_words(line, 8, 8, "ctext FONT X1 X2 Y SCALE COLOUR \"TEXT\"");
        const Font& f = font(s, line, 1);
        // X1 and X2 are both inside the span, hence the + 1. For X1 10, X2 109 and a text 40 wide,
        // x is (10 + 109 + 1 - 40) / 2 = 40, which leaves 30 columns free on either side.
        const int x = (n(2) + n(3) + 1 - text_width(f, line.words[7], n(5))) / 2;
        draw_text(canvas, f, x, n(4), n(5), colour(s, line, 6), line.words[7]);
    } else if (op == "bigtext") {
        want_words(line, 12, 12, "bigtext FONT X Y SCALE GAP FIRST LAST HIGHLIGHT OUTLINE SHADOW \"TEXT\"");
        const Font& f = font(s, line, 1);
        BigTextStyle style;
        style.scale = n(4);
        style.gap = n(5);
        style.fill_first = colour(s, line, 6);
        style.fill_last = colour(s, line, 7);
        style.highlight = colour(s, line, 8);
        style.outline = colour(s, line, 9);
        style.shadow = colour(s, line, 10);
        // The style goes into the measurement, so it has to be filled in before this call.
        const int x = position(canvas, line, 2, big_text_width(f, line.words[11], style));
        draw_big_text(canvas, f, x, n(3), style, line.words[11]);
    } else {
        // Also reached by a script command such as `palette` or `group` inside a picture block,
        // since such a block hands every line but `end` to `draw`.
        fail(line.where, "unknown drawing command '" + op + "'");
    }
}

// One file to write: `name` is taken relative to OUT_DIR, and the canvas is held by value, so it
// lives as long as the list does.
struct Output {
    std::string name;
    bool picture;  // a PCX picture with the palette, else a sprite file
    Canvas canvas;
};

// Keeps one of three states: inside a group, inside a picture or sprite block, or between blocks.
// `group` and `open` are never both set, because a block starts only when both are null.
std::vector<Output> run_script(const std::filesystem::path& script, Sources& s) {
    // File names in the script are relative to the script's own folder, not to the working
    // directory. An absolute name replaces the folder.
    s.folder = script.parent_path();
    std::vector<Output> outputs;
    // Points into `outputs`, which may move its elements when it grows. That is harmless here
    // because a new output is added only while this is null.
    Output* open = nullptr;
    std::vector<Line>* group = nullptr;
    std::string open_where;
    for (const Line& line : read_lines(script.string())) {
        const std::string& op = line.words[0];
        auto source = [&](std::size_t word) { return (s.folder / line.words[word]).string(); };
        if (group != nullptr) {
            // Checked where it is used.
            if (op == "end") {
                // The first `end` closes the group, so blocks can't nest inside one.
                group = nullptr;
            } else {
                group->push_back(line);
            }
        } else if (open != nullptr) {
            if (op == "end") {
                open = nullptr;
            } else {
                try {
                    draw(open->canvas, s, line);
                } catch (const SourceError& e) {
                    const std::string what = e.what();
                    // An error that already starts with this line's place passes unchanged.
                    // Others, such as one raised by a line of a group, get this line's place put
                    // in front, so the message names both the `use` and the group's own line.
                    if (what.rfind(line.where, 0) == 0) throw;
                    fail(line.where, what);
                }
            }
        } else if (op == "palette") {
            want_words(line, 2, 2, "palette FILE");
            s.palette = read_palette(source(1));
            s.has_palette = true;
        } else if (op == "font") {
            want_words(line, 3, 3, "font NAME FILE");
            s.fonts[line.words[1]] = read_font(source(2));
        } else if (op == "images") {
            want_words(line, 2, 2, "images FILE");
            // Images are read against the palette, so it must be loaded by now.
            if (!s.has_palette) fail(line.where, "the palette comes before the images");
            read_images(source(1), s.palette, s.images);
        } else if (op == "group") {
            want_words(line, 2, 2, "group NAME");
            // A second group of the same name would append to the first, as `group` only ever
            // pushes lines back.
            if (s.groups.count(line.words[1]) != 0) fail(line.where, "group defined twice");
            group = &s.groups[line.words[1]];
            // Kept for the check after the loop, when the line itself is gone.
            open_where = line.where;
        } else if (op == "picture" || op == "sprite") {
            want_words(line, 4, 4, "picture|sprite FILE WIDTH HEIGHT");
            const int w = to_int(line, 2), h = to_int(line, 3);
            if (w < 1 || h < 1 || w > 320 || h > 200) fail(line.where, "a size of 1x1 up to 320x200");
            // Two blocks of one name would write the same file twice, and the set of names in
            // `main` would not show it.
            for (const Output& o : outputs)
                if (o.name == line.words[1]) fail(line.where, "'" + o.name + "' is written twice");
            // The canvas starts as all colour 0, which is what remains wherever the block draws
            // nothing.
            outputs.push_back({line.words[1], op == "picture", Canvas(w, h, 0)});
            open = &outputs.back();
            open_where = line.where;
        } else {
            fail(line.where, "unknown command '" + op + "'");
        }
    }
    // Only the end of the script shows that a block was left open; the message points to the line
    // that opened it.
    if (open != nullptr || group != nullptr) fail(open_where, "block without its end");
    return outputs;
}
}  // namespace

// Returns 2 for wrong usage, 1 for an error in the sources or in writing, and 0 when all files are
// written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_title_art SCRIPT OUT_DIR [NAME...]\n");
        return 2;
    }
    try {
        Sources sources;
        const std::vector<Output> outputs = run_script(argv[1], sources);
        if (argc > 3) {
            // As sets, the two lists may differ in order, and a name repeated in the arguments
            // counts once.
            std::set<std::string> want(argv + 3, argv + argc), have;
            for (const Output& o : outputs) have.insert(o.name);
            if (want != have) {
                std::fprintf(stderr, "make_title_art: the script's files differ from the build's list\n");
                return 1;
            }
        }
        const std::filesystem::path folder = argv[2];
        std::filesystem::create_directories(folder);
        for (const Output& o : outputs) {
            const std::string path = (folder / o.name).string();
            const bool written = o.picture ? write_pcx(path, o.canvas.width, o.canvas.height, o.canvas.pixels.data(),
                                                       sources.palette.rgb)
                                           : write_sprite(path, o.canvas.width, o.canvas.height,
                                                          o.canvas.pixels.data());
            // Stops at the first failure; files written before it stay in the folder.
            if (!written) {
                std::fprintf(stderr, "make_title_art: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const SourceError& e) {
        // The message already begins with its place in the source, so the program's name is left
        // off.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_title_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
