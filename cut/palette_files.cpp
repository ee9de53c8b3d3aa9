/*
 * Reads the bytes of a palette file into a Palette of at most 256 colours, or answers nothing when
 * neither the first bytes nor the name's ending marks a known format. The first bytes are asked
 * before the ending, so a text with the JASC-PAL signature is read as one even when its name ends
 * in .hex. Texts are split into lines and their colours appended one by one, while the binary
 * table is copied whole.
 */
#include "cut/palette_files.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "cut/encode_output.h"
#include "cut/failure.h"

namespace {
constexpr std::size_t ACT_BYTES = 768;
constexpr std::size_t ACT_COUNTED_BYTES = 772;  // with a count and a transparent index

std::vector<std::string> text_lines(const Bytes& file) {
    std::vector<std::string> lines;
    std::istringstream in(std::string(file.begin(), file.end()));
    for (std::string line; std::getline(in, line);) {
        // blank() does not count \r as white space, so without this an empty line of a CRLF file
        // would fail as a bad colour.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The callers have checked that rgb lies in 0 to 255, as the cast would wrap other values. entries
// is both the count and the next free place: with 4 held, the fifth colour fills bytes 12 to 14.
void add_colour(const std::string& path, Palette& p, const int* rgb) {
    if (p.entries == 256) throw Failure(path, "holds more than 256 colours");
    for (int c = 0; c < 3; ++c) p.rgb[p.entries * 3 + c] = static_cast<std::uint8_t>(rgb[c]);
    ++p.entries;
}

// Lines of "R G B" from `first` on, up to 256 of them; GIMP's carry a name behind.
Palette colour_lines(const std::string& path, const std::vector<std::string>& lines, std::size_t first,
                     bool skip_comments) {
    Palette p;
    p.entries = 0;
    for (std::size_t n = first; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (blank(line)) continue;
        if (skip_comments && (line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0)) {
            continue;
        }
        std::istringstream fields(line);
        int rgb[3] = {-1, -1, -1};
        fields >> rgb[0] >> rgb[1] >> rgb[2];
        // A missing or unreadable number leaves the stream failed, which refuses the line; text
        // behind the third number is not read, so "255 0 0 Red" passes.
        for (int c : rgb) {
            if (fields.fail() || c < 0 || c > 255) {
                throw Failure(path + ":" + std::to_string(n + 1), "expected a colour as three numbers 0 to 255");
            }
        }
        add_colour(path, p, rgb);
    }
    return p;
}

// One RRGGBB a line, with or without a #; blank lines and ; comments skipped.
Palette hex_lines(const std::string& path, const std::vector<std::string>& lines) {
    Palette p;
    p.entries = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        // White space goes from inside the line too, so "ff 80 00" reads as ff8000.
        line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }), line.end());
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '#') line.erase(0, 1);
        const bool hex = line.size() == 6 && std::all_of(line.begin(), line.end(), [](unsigned char c) {
            return std::isxdigit(c);
        });
        if (!hex) throw Failure(path + ":" + std::to_string(n + 1), "expected a colour as RRGGBB");
        const int rgb[3] = {std::stoi(line.substr(0, 2), nullptr, 16), std::stoi(line.substr(2, 2), nullptr, 16),
                            std::stoi(line.substr(4, 2), nullptr, 16)};
        add_colour(path, p, rgb);
    }
    return p;
}

// 256 entries of red, green, blue; behind them, in the longer form, the count of
// entries used and the transparent index, each 16 bits, high byte first.
Palette act_table(const std::string& path, const Bytes& file) {
    if (file.size() != ACT_BYTES && file.size() != ACT_COUNTED_BYTES) {
        throw Failure(path, "a colour table (.act) is 768 or 772 bytes, not " + std::to_string(file.size()));
    }
    Palette p;
    std::copy_n(file.begin(), ACT_BYTES, p.rgb.begin());
    if (file.size() == ACT_COUNTED_BYTES) {
        // Bytes 1 and 0 make 256, 0 and 16 make 16; the transparent index behind them is not read.
        const int count = file[768] << 8 | file[769];
        if (count < 1 || count > 256) throw Failure(path, "its count of colours is " + std::to_string(count));
        p.entries = count;
        // Clears leftovers past the count, bytes 48 to 767 for a count of 16; a search over all
        // 256 entries, like mapped() in cut/pack.cpp, could otherwise match them.
        std::fill(p.rgb.begin() + count * 3, p.rgb.end(), 0);
    }
    return p;
}
}  // namespace

std::optional<Palette> read_palette_text(const std::string& path, const Bytes& file) {
    const std::string start(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 16));
    // The stated count is not compared with the colours that follow.
    if (start.rfind("JASC-PAL", 0) == 0) return colour_lines(path, text_lines(file), 3, false);  // signature, version, count
    if (start.rfind("GIMP Palette", 0) == 0) return colour_lines(path, text_lines(file), 1, true);
    const std::string ending = ending_of(path);
    if (ending == ".hex") return hex_lines(path, text_lines(file));
    if (ending == ".act") return act_table(path, file);
    return std::nullopt;
}
