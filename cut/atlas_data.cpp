/*
 * Reads the pivot, tag and format options and writes atlas data as JSON text, joined piece by
 * piece with no JSON tree in between. atlas_text lays down the frames, then any animations, then
 * the meta part, and frame_fields fills in each frame; the cutter's own format leaves that path at
 * once through own_text. The tags that tags_in makes hold frame numbers which atlas_text uses as
 * indexes, so they must be made for the same list of frames, in the same order, that is later
 * written.
 */
#include "cut/atlas_data.h"

#include <charconv>
#include <filesystem>

#include "cut/failure.h"
#include "cut/json_text.h"

namespace {
std::string number(int n) { return std::to_string(n); }

// The shortest text that reads back as the same double: the same bytes on every run.
std::string fraction(double value) {
    // 32 characters are enough, as the longest shortest form of a double takes 24. to_chars
    // ignores the locale, so the decimal point is a dot wherever the program runs, as JSON
    // requires.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "0";
}

std::string box(int x, int y, int w, int h) {
    return "{\"x\": " + number(x) + ", \"y\": " + number(y) + ", \"w\": " + number(w) + ", \"h\": " + number(h) + "}";
}

bool is_aseprite(DataFormat f) { return f == DataFormat::aseprite_hash || f == DataFormat::aseprite_array; }
bool is_array(DataFormat f) { return f == DataFormat::texturepacker_array || f == DataFormat::aseprite_array; }

// A frame's fields after its name, indented for its place in the text.
std::string frame_fields(const AtlasData& data, const AtlasFrame& f, DataFormat format, const std::string& indent) {
    // The required fields end in commas up to sourceSize, which has none. Each optional field
    // after it writes its own comma first, so the object stays valid whichever of them are
    // present.
    std::string out;
    out += indent + "\"frame\": " + box(f.x, f.y, f.w, f.h) + ",\n";
    out += indent + "\"rotated\": " + (f.rotated ? "true" : "false") + ",\n";
    out += indent + "\"trimmed\": " + (f.trimmed ? "true" : "false") + ",\n";
    // as TexturePacker writes a turned frame: its sizes are the sprite's, unturned
    out += indent + "\"spriteSourceSize\": " + box(f.source_x, f.source_y, f.w, f.h) + ",\n";
    out += indent + "\"sourceSize\": {\"w\": " + number(f.source_w) + ", \"h\": " + number(f.source_h) + "}";
    const std::optional<Pivot>& pivot = f.pivot ? f.pivot : data.pivot;
    if (pivot) {
        double x = pivot->x, y = pivot->y;
        // The data carries fractions, so a pivot in pixels is divided by the whole sprite's size,
        // not the trimmed box's: 8px in a sprite 16 wide is 0.5. A size of 0 gives 0, since a
        // division by it would yield infinity or NaN, which JSON cannot hold.
        if (pivot->pixels) {
            x = f.source_w > 0 ? x / f.source_w : 0;
            y = f.source_h > 0 ? y / f.source_h : 0;
        }
        const std::string point = "{\"x\": " + fraction(x) + ", \"y\": " + fraction(y) + "}";
        // PixiJS takes a texture's anchor from "anchor", Phaser from either
        out += ",\n" + indent + "\"pivot\": " + point + ",\n" + indent + "\"anchor\": " + point;
    }
    if (is_aseprite(format) || data.duration >= 0) {
        out += ",\n" + indent + "\"duration\": " + number(data.duration >= 0 ? data.duration : 100);
    }
    return out + "\n";
}

// Keeps just the name, box and sheet place of each frame. Trims, turns, pivots, tags and durations
// do not reach this form.
std::string own_text(const AtlasData& data) {
    std::vector<CutRecord> records;
    for (const AtlasFrame& f : data.frames) {
        records.push_back({f.name, f.x, f.y, f.w, f.h, f.has_place, f.row, f.col});
    }
    return cuts_json(data.source, records);
}
}  // namespace

DataFormat data_format_named(const std::string& name) {
    if (name == "kelmosa") return DataFormat::kelmosa;
    if (name == "texturepacker-hash" || name.empty()) return DataFormat::texturepacker_hash;
    if (name == "texturepacker-array") return DataFormat::texturepacker_array;
    if (name == "aseprite-hash") return DataFormat::aseprite_hash;
    if (name == "aseprite-array") return DataFormat::aseprite_array;
    throw Failure("--data-format",
                  "expected texturepacker-hash, texturepacker-array, aseprite-hash, aseprite-array or kelmosa, not \"" +
                      name + "\"",
                  EXIT_USAGE);
}

// Splits at the first comma and requires each half to be used up by the number parser. "0.5,1,2"
// is refused because the second half, "1,2", stops at its comma; spaces and a leading plus sign
// are refused too.
Pivot pivot_in(const std::string& text) {
    const std::size_t comma = text.find(',');
    Pivot pivot;
    bool px[2] = {false, false};
    double value[2] = {0, 0};
    bool good = comma != std::string::npos;
    for (int k = 0; good && k < 2; ++k) {
        std::string part = k == 0 ? text.substr(0, comma) : text.substr(comma + 1);
        // More than two characters, so that a bare "px" keeps its letters and fails as a number.
        if (part.size() > 2 && part.compare(part.size() - 2, 2, "px") == 0) {
            px[k] = true;
            part.resize(part.size() - 2);
        }
        const char* end = part.data() + part.size();
        const auto [next, error] = std::from_chars(part.data(), end, value[k]);
        // The range test also turns away "inf" and "nan", which from_chars accepts: every
        // comparison with NaN is false.
        good = !part.empty() && error == std::errc() && next == end && value[k] > -1e6 && value[k] < 1e6;
    }
    // Pivot has one unit for both values, so a mix such as "8px,0.5" is refused.
    if (!good || px[0] != px[1]) {
        throw Failure("--pivot", "expected X,Y as fractions (0.5,1) or pixels (8px,15px), not \"" + text + "\"",
                      EXIT_USAGE);
    }
    pivot.x = value[0];
    pivot.y = value[1];
    pivot.pixels = px[0];
    return pivot;
}

// Cuts the text at commas into tags and each tag at colons into its parts. With 10 frames,
// "walk:4,run:6:reverse" gives walk 0 to 3 and run 4 to 9. Frames or rows left over after the last
// tag are no error.
std::vector<FrameTag> tags_in(const std::string& text, const std::vector<int>& row_starts, int frames) {
    std::vector<FrameTag> tags;
    if (text.empty()) return tags;
    int counted = 0;  // where the next counted tag starts
    bool by_count = false;
    std::size_t at = 0;
    // `<=` lets a trailing comma produce one more, empty item, which then fails for want of a name
    // instead of being dropped.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(at, comma - at);
        at = comma + 1;
        std::vector<std::string> parts;
        // Runs at least once, even for an empty item, so parts[0] always exists. "walk:" yields an
        // empty second part, which is neither a count nor a direction and is refused.
        for (std::size_t p = 0; p <= item.size();) {
            std::size_t colon = item.find(':', p);
            if (colon == std::string::npos) colon = item.size();
            parts.push_back(item.substr(p, colon - p));
            p = colon + 1;
        }
        FrameTag tag;
        tag.name = parts[0];
        int count = 0;
        bool has_count = false;
        bool good = !tag.name.empty() && parts.size() <= 3;
        for (std::size_t k = 1; good && k < parts.size(); ++k) {
            const std::string& p = parts[k];
            const char* end = p.data() + p.size();
            const auto [next, error] = std::from_chars(p.data(), end, count);
            // The second part may be a count or a direction, so a failed parse is not yet an error
            // here. A number in the third part falls through to the refusal.
            if (k == 1 && !p.empty() && error == std::errc() && next == end) {
                has_count = true;
                good = count >= 1;
            } else if (p == "forward" || p == "reverse" || p == "pingpong") {
                tag.direction = p;
                good = k == parts.size() - 1;
            } else {
                good = false;
            }
        }
        if (!good) {
            throw Failure("--tags", "expected NAME[:COUNT][:forward|reverse|pingpong], not \"" + item + "\"",
                          EXIT_USAGE);
        }
        // The first tag decides for the whole list, as counted tags follow one another while
        // uncounted ones are matched to rows by position.
        if (tags.empty()) by_count = has_count;
        if (has_count != by_count) {
            throw Failure("--tags", "give every tag a count of frames, or none (one row each)", EXIT_USAGE);
        }
        if (by_count) {
            if (counted + count > frames) {
                throw Failure("--tags", "\"" + item + "\" runs past the last of the " + number(frames) + " frames",
                              EXIT_USAGE);
            }
            tag.from = counted;
            tag.to = counted + count - 1;
            counted += count;
        } else {
            // The number of tags accepted so far is also the number of the row this one takes.
            const std::size_t row = tags.size();
            if (row >= row_starts.size()) {
                throw Failure("--tags", "more tags than the " + number(static_cast<int>(row_starts.size())) +
                                            " rows of frames",
                              EXIT_USAGE);
            }
            tag.from = row_starts[row];
            // A row ends just before the next begins, and the last runs to the final frame. Starts
            // of 0, 4 and 9 with 12 frames give 0 to 3, 4 to 8 and 9 to 11.
            tag.to = row + 1 < row_starts.size() ? row_starts[row + 1] - 1 : frames - 1;
        }
        tags.push_back(tag);
    }
    return tags;
}

std::string atlas_text(const AtlasData& data, DataFormat format) {
    if (format == DataFormat::kelmosa) return own_text(data);
    const bool array = is_array(format);
    std::string out = array ? "{\"frames\": [" : "{\"frames\": {";
    for (std::size_t k = 0; k < data.frames.size(); ++k) {
        const AtlasFrame& f = data.frames[k];
        // The separator goes before each entry but the first, so no comma trails the last one, and
        // an empty list closes on the same line.
        out += k == 0 ? "\n" : ",\n";
        if (array) {
            out += "  {\n    \"filename\": " + json_string(f.name) + ",\n" + frame_fields(data, f, format, "    ") + "  }";
        } else {
            out += "  " + json_string(f.name) + ": {\n" + frame_fields(data, f, format, "    ") + "  }";
        }
    }
    out += data.frames.empty() ? "" : "\n";
    out += array ? "],\n" : "},\n";
    if (!is_aseprite(format) && !data.tags.empty()) {
        // the animations PixiJS reads from TexturePacker's data
        out += "\"animations\": {";
        for (std::size_t k = 0; k < data.tags.size(); ++k) {
            const FrameTag& t = data.tags[k];
            out += (k == 0 ? "\n  " : ",\n  ") + json_string(t.name) + ": [";
            // The tag's numbers index data.frames with no check here, so from and to must both lie
            // inside the list.
            for (int i = t.from; i <= t.to; ++i) out += (i == t.from ? "" : ", ") + json_string(data.frames[i].name);
            out += "]";
        }
        out += "\n},\n";
    }
    out += "\"meta\": {\n";
    out += "  \"app\": \"kelmosa-cut\",\n";
    out += "  \"version\": \"1.0\",\n";
    out += "  \"image\": " + json_string(data.image) + ",\n";
    out += "  \"format\": \"I8\",\n";
    out += "  \"size\": {\"w\": " + number(data.width) + ", \"h\": " + number(data.height) + "},\n";
    out += "  \"scale\": \"1\"";
    if (is_aseprite(format)) {
        out += ",\n  \"frameTags\": [";
        for (std::size_t k = 0; k < data.tags.size(); ++k) {
            const FrameTag& t = data.tags[k];
            out += (k == 0 ? "\n    " : ",\n    ") + std::string("{\"name\": ") + json_string(t.name) +
                   ", \"from\": " + number(t.from) + ", \"to\": " + number(t.to) + ", \"direction\": " +
                   json_string(t.direction) + "}";
        }
        out += data.tags.empty() ? "],\n" : "\n  ],\n";
        out += "  \"layers\": [],\n  \"slices\": []";
    }
    return out + "\n}\n}\n";
}

std::string image_from(const std::string& data_file, const std::string& image) {
    namespace fs = std::filesystem;
    // Both paths are made absolute first, so they can be compared even if one was given relative.
    // The work is on the text of the paths: neither file need exist yet, and links are not
    // followed.
    const fs::path folder = fs::absolute(fs::path(data_file)).lexically_normal().parent_path();
    const fs::path from = fs::absolute(fs::path(image)).lexically_normal();
    // Data in out/a.json and an image in sheets/a.png give "../sheets/a.png". Where no relative
    // path exists, as between two Windows drives, the absolute one is kept. Separators come out as
    // forward slashes on every platform.
    return from.lexically_proximate(folder).generic_string();
}
