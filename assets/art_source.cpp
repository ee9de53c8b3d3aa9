/*
 * Turns the art's text files into palettes, images and fonts. read_text loads a file as raw lines;
 * the readers skip blank and comment lines and split the others into words. Pixel rows go through
 * block_rows instead, which takes the raw lines, since a # that starts a row is a pixel and not a
 * comment. A palette has to be read before the images, which store the palette index of each
 * legend character. Faults end in fail, which throws, so no caller gets a half-read palette or
 * font.
 */
#include "assets/art_source.h"

#include <fstream>
#include <sstream>

namespace art {

// The place comes first in the text; run_script relies on that to tell whether a fault already
// names the current line.
void fail(const std::string& where, const std::string& message) { throw SourceError(where + ": " + message); }

std::vector<std::string> read_text(const std::string& path) {
    std::ifstream file(path);
    if (!file) fail(path, "cannot be read");
    std::vector<std::string> lines;
    std::string text;
    while (std::getline(file, text)) {
        // With CRLF line ends the \r would otherwise stay on the last word, or make a pixel row
        // one character too wide.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(text);
    }
    return lines;
}

namespace {
// index counts from 0 and the message from 1, so index 4 reads as path:5.
std::string at(const std::string& path, std::size_t index) { return path + ":" + std::to_string(index + 1); }

bool is_blank_or_comment(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // When this is false, the first character found starts a word, so split_words gives at least
    // one word and callers read words[0] without a check.
    return first == std::string::npos || text[first] == '#';
}

// A # or a quote is special only where a word would start: a#b is one word, while a # behind a
// space ends the line.
std::vector<std::string> split_words(const std::string& text, const std::string& where) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
        } else if (text[i] == '#') {
            break;  // a comment behind the words
        } else if (text[i] == '"') {
            const auto close = text.find('"', i + 1);
            if (close == std::string::npos) fail(where, "unclosed quote");
            // There is no escape, so a quoted word cannot hold a quote. An empty pair of quotes
            // still counts as a word.
            words.push_back(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const auto end = text.find_first_of(" \t", i);
            words.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? text.size() : end;
        }
    }
    return words;
}

// The rows of a block: `count` lines that follow `index`, each exactly `width` long.
std::vector<std::string> block_rows(const std::vector<std::string>& text, std::size_t& index, int count,
                                    int width, const std::string& path) {
    std::vector<std::string> rows;
    for (int row = 0; row < count; ++row) {
        // index enters on the block's header line and leaves on its last row, so the caller's own
        // ++i goes on to the line behind the block.
        ++index;
        // index is now one past the last line, so the message names the last line that exists.
        if (index >= text.size()) fail(at(path, index - 1), "the file ends inside a block of rows");
        std::string r = text[index];
        while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.pop_back();
        // A negative width turns the check off; read_font needs that because a glyph's width is
        // known only from its rows.
        if (width >= 0 && static_cast<int>(r.size()) != width) {
            fail(at(path, index), "row is " + std::to_string(r.size()) + " wide, want " + std::to_string(width));
        }
        rows.push_back(r);
    }
    return rows;
}
}  // namespace

std::vector<Line> read_lines(const std::string& path) {
    const std::vector<std::string> text = read_text(path);
    std::vector<Line> lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_blank_or_comment(text[i])) continue;
        lines.push_back({at(path, i), split_words(text[i], at(path, i))});
    }
    return lines;
}

int to_int(const Line& line, std::size_t word) {
    if (word >= line.words.size()) fail(line.where, "missing a number as word " + std::to_string(word + 1));
    const std::string& w = line.words[word];
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(w, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops at the first character it cannot use: of 12px it takes 2 characters out of 4, and
    // the word is refused. Text without a number and values beyond int throw, and arrive here with
    // used at 0.
    if (used == 0 || used != w.size()) fail(line.where, "'" + w + "' is not a number");
    return value;
}

Palette read_palette(const std::string& path) {
    Palette palette;
    // In rgb an entry set to black looks the same as one never set, so the indices seen are
    // tracked apart.
    std::vector<bool> defined(256, false);
    for (const Line& line : read_lines(path)) {
        // INDEX CHAR NAME RED GREEN BLUE
        if (line.words.size() != 6) fail(line.where, "want: index char name red green blue");
        const int index = to_int(line, 0);
        if (index < 0 || index > 255) fail(line.where, "index out of 0..255");
        if (defined[index]) fail(line.where, "index " + std::to_string(index) + " defined twice");
        defined[index] = true;
        const std::string& legend = line.words[1];
        if (legend.size() != 1) fail(line.where, "the legend is one character, or - for none");
        if (legend != "-") {
            if (palette.by_char.count(legend[0]) != 0) fail(line.where, "legend '" + legend + "' used twice");
            palette.by_char[legend[0]] = index;
        }
        if (palette.by_name.count(line.words[2]) != 0) fail(line.where, "name used twice");
        palette.by_name[line.words[2]] = index;
        for (int c = 0; c < 3; ++c) {
            const int value = to_int(line, 3 + c);
            if (value < 0 || value > 255) fail(line.where, "colour component out of 0..255");
            // Three bytes per entry: index 20 fills bytes 60 to 62.
            palette.rgb[index * 3 + c] = static_cast<std::uint8_t>(value);
        }
    }
    return palette;
}

void read_images(const std::string& path, const Palette& palette, std::map<std::string, Image>& images) {
    const std::vector<std::string> text = read_text(path);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_blank_or_comment(text[i])) continue;
        const Line line{at(path, i), split_words(text[i], at(path, i))};
        if (line.words.size() != 4 || line.words[0] != "image") fail(line.where, "want: image NAME WIDTH HEIGHT");
        const std::string& name = line.words[1];
        // The map may already hold images from earlier files, so a name must be unique across all
        // files read into it.
        if (images.count(name) != 0) fail(line.where, "image '" + name + "' defined twice");
        Image image;
        image.width = to_int(line, 2);
        image.height = to_int(line, 3);
        if (image.width < 1 || image.height < 1) fail(line.where, "an image is at least 1 x 1");
        // block_rows moves i to the block's last row, so the header's index is kept for the
        // message below.
        const auto first_row = i;
        for (const std::string& row : block_rows(text, i, image.height, image.width, path)) {
            for (char c : row) {
                const auto found = palette.by_char.find(c);
                if (found == palette.by_char.end()) {
                    fail(at(path, first_row + image.pixels.size() / image.width + 1),
                         std::string("'") + c + "' is not in the palette's legend");
                }
                image.pixels.push_back(static_cast<std::uint8_t>(found->second));
            }
        }
        // Stored only after every row has passed, so a faulty image never enters the map.
        images[name] = std::move(image);
    }
}

Font read_font(const std::string& path) {
    const std::vector<std::string> text = read_text(path);
    Font font;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_blank_or_comment(text[i])) continue;
        const Line line{at(path, i), split_words(text[i], at(path, i))};
        if (line.words.size() == 2 && line.words[0] == "height") {
            font.height = to_int(line, 1);
            continue;
        }
        if (line.words.size() != 2 || line.words[0] != "glyph") fail(line.where, "want: glyph CHARACTER");
        // The height tells block_rows how many lines to take, and rows[0] below needs at least
        // one.
        if (font.height < 1) fail(line.where, "the font's height comes first");
        const std::string& key = line.words[1];
        const char c = key == "space" ? ' ' : key == "quote" ? '"' : key == "hash" ? '#' : key[0];
        // A named key maps to something other than its own first letter and passes: space gives '
        // ', not 's'. A word like dog gives 'd' and fails, as does an empty key.
        if (key.size() != 1 && c == key[0]) fail(line.where, "a glyph is one character, or space, quote, hash");
        if (font.glyphs.count(c) != 0) fail(line.where, "glyph defined twice");
        const std::vector<std::string> rows = block_rows(text, i, font.height, -1, path);
        Image glyph;
        // The first row sets the width for the others. Trailing blanks are already gone, so empty
        // columns must be drawn as dots.
        glyph.width = static_cast<int>(rows[0].size());
        glyph.height = font.height;
        for (const std::string& row : rows) {
            if (static_cast<int>(row.size()) != glyph.width) fail(line.where, "the glyph's rows differ in width");
            for (char p : row) {
                if (p != '.' && p != 'X') fail(line.where, "glyph rows hold only '.' and 'X'");
                glyph.pixels.push_back(p == 'X' ? 1 : 0);
            }
        }
        font.glyphs[c] = std::move(glyph);
    }
    return font;
}

}  // namespace art
