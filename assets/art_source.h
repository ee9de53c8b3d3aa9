// The readable source of the title art: a palette with a one-character legend,
// pixel-art images drawn in that legend, and bitmap fonts.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// A fault in an art source, with the file and line it was found on.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Palette {
    std::uint8_t rgb[768] = {};           // 8-bit red, green, blue per entry
    std::map<std::string, int> by_name;   // "sky0" -> 20
    std::map<char, int> by_char;          // legend: 'k' -> 16
};

// Width x height palette indices, row-major.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A bitmap font: each glyph a mask of `height` rows of its own width.
struct Font {
    int height = 0;
    std::map<char, Image> glyphs;  // pixels 1 where the glyph is set
};

// One line of a source: its words ("quoted text" is one word, without the quotes)
// and where it came from, for messages.
struct Line {
    std::string where;
    std::vector<std::string> words;
};

// Every line that is not blank or a # comment.
std::vector<Line> read_lines(const std::string& path);
// The raw text lines of a file, numbered from 1, for the pixel rows.
std::vector<std::string> read_text(const std::string& path);

Palette read_palette(const std::string& path);
// Named images: "image NAME WIDTH HEIGHT" followed by HEIGHT rows of the legend.
void read_images(const std::string& path, const Palette& palette, std::map<std::string, Image>& images);
// "height N", then "glyph C" (or "glyph space") followed by N rows of '.' and 'X'.
Font read_font(const std::string& path);

int to_int(const Line& line, std::size_t word);
[[noreturn]] void fail(const std::string& where, const std::string& message);

}  // namespace art
