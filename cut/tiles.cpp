/*
 * Cuts a picture into a grid of equal cells, gathers the distinct ones as tiles, and plans a sheet
 * of those tiles, a map saying which tile each cell shows, and, if asked for, atlas data for the
 * sheet. The command loads the picture, splits it into tiles and map words, lays the tiles out on
 * the sheet, then plans the outputs. A tile's number is its place in the tile list, and the sheet,
 * the map and the data's frames all rely on that same order. With flips on, a map word also
 * carries mirror bits beside the number.
 */
#include "cut/tiles.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "cut/atlas_data.h"
#include "cut/cut_run.h"
#include "cut/encode_output.h"
#include "cut/failure.h"
#include "cut/file_io.h"
#include "cut/json_text.h"
#include "cut/pattern.h"
#include "cut/read_picture.h"

namespace {
// Whole cells only, as grid's --partial drop takes them.
int cells_across(int length, int margin, int cell, int spacing) {
    // Without this test a picture too small for one cell would still count one: for length 10,
    // cell 16 and no margin or spacing, -6 / 16 truncates to 0, and the 1 is added.
    if (length < margin + cell) return 0;
    // The first cell needs no spacing before it, and each further one needs cell + spacing. Length
    // 100, margin 2, cell 16, spacing 1 gives 82 / 17 + 1 = 5 cells, ending at 86; a sixth would
    // reach 103. No margin or spacing is required after the last cell.
    return (length - margin - cell) / (cell + spacing) + 1;
}

// The tile holds w * h bytes, one index a pixel, row by row. `down` picks the source row from the
// bottom and `across` reverses it, so both together are a half turn. Each mirroring undoes itself,
// so a cell whose mirror image is a known tile is drawn by mirroring that tile the same way.
std::string mirrored(const std::string& tile, int w, int h, bool across, bool down) {
    std::string out(tile.size(), '\0');
    for (int y = 0; y < h; ++y) {
        const char* from = tile.data() + std::size_t(down ? h - 1 - y : y) * w;
        char* to = out.data() + std::size_t(y) * w;
        if (across) {
            std::reverse_copy(from, from + w, to);
        } else {
            std::copy_n(from, w, to);
        }
    }
    return out;
}

// Builds the JSON by hand. The words are split into plain tile numbers under "map" and, with flips
// on, a second grid of the same shape, so a reader needs no bit masks.
std::string map_text_json(const TilesOptions& o, const std::string& image, int columns, int rows, int tiles,
                          const std::vector<unsigned>& words) {
    std::string out = "{\n  \"image\": " + json_string(image) + ",\n";
    out += "  \"tile\": {\"w\": " + std::to_string(o.cell_w) + ", \"h\": " + std::to_string(o.cell_h) + "},\n";
    out += "  \"size\": {\"columns\": " + std::to_string(columns) + ", \"rows\": " + std::to_string(rows) + "},\n";
    out += "  \"tiles\": " + std::to_string(tiles) + ",\n";
    // Leaves no comma or line end after its closing bracket, so the caller can add another grid or
    // close the object.
    const auto grid = [&](const char* key, unsigned (*value)(unsigned)) {
        out += std::string("  \"") + key + "\": [";
        for (int r = 0; r < rows; ++r) {
            out += r == 0 ? "\n    [" : ",\n    [";
            for (int c = 0; c < columns; ++c) {
                out += (c == 0 ? "" : ", ") + std::to_string(value(words[std::size_t(r) * columns + c]));
            }
            out += "]";
        }
        out += rows == 0 ? "]" : "\n  ]";
    };
    // Masks off the mirror bits: a word of tile 5 with FLIP_HORIZONTAL gives 5 here and 1 in
    // "flips".
    grid("map", [](unsigned w) { return w & ((1u << TILE_NUMBER_BITS) - 1); });
    if (o.flips) {
        out += ",\n";
        // 1: mirrored left to right, 2: top to bottom, 3: both
        grid("flips", [](unsigned w) { return ((w & FLIP_HORIZONTAL) ? 1u : 0u) | ((w & FLIP_VERTICAL) ? 2u : 0u); });
    }
    return out + "\n}\n";
}

// The picture, in the given palette when there is one.
Picture tiles_source(CutRun& run, const Source& source) {
    // Must outlive the read below, since the options hold only a pointer to it.
    std::optional<Palette> palette;
    if (!source.palette.empty()) palette = read_palette_file(run, source.palette);
    ReadOptions read;
    read.frame = source.frame;
    read.palette = palette ? &*palette : nullptr;
    const std::shared_ptr<const Picture> shared = read_picture(run, source.path, read);
    // A copy, because the decoded picture is shared with other readers in the run and the palette
    // may be replaced here.
    Picture p = *shared;
    if (palette) {
        p.has_palette = true;
        p.palette = *palette;
    }
    return p;
}

// The picture's whole cells: each distinct one once as a tile, in the order met,
// and a map word a cell.
struct Tiling {
    int columns = 0, rows = 0;
    std::vector<std::string> tiles;
    std::vector<unsigned> words;  // row by row
};

// The word of a tile already known that the cell shows, as it is or (with --flips)
// mirrored; none for a new one.
std::optional<unsigned> known_word(const std::unordered_map<std::string, unsigned>& known, const std::string& cell,
                                   const TilesOptions& o) {
    // The cell as it stands is tried first, so an exact repeat gets no mirror bits, even when the
    // tile is symmetrical.
    auto found = known.find(cell);
    if (found != known.end()) return found->second;
    if (!o.flips) return std::nullopt;
    // The order settles which bits a cell gets when several mirrorings match: across, then down,
    // then both. The table holds only tiles as first met, with plain numbers, so the bits can be
    // or-ed on.
    for (const auto& [across, down, bits] :
         {std::tuple{true, false, FLIP_HORIZONTAL}, std::tuple{false, true, FLIP_VERTICAL},
          std::tuple{true, true, FLIP_HORIZONTAL | FLIP_VERTICAL}}) {
        found = known.find(mirrored(cell, o.cell_w, o.cell_h, across, down));
        if (found != known.end()) return found->second | bits;
    }
    return std::nullopt;
}

// The cells read row by row; without --keep-duplicates a cell shown before is its tile's word.
Tiling tiled(CutRun& run, const Picture& p, const TilesOptions& o) {
    Tiling t;
    t.columns = cells_across(p.width, o.margin_x, o.cell_w, o.spacing_x);
    t.rows = cells_across(p.height, o.margin_y, o.cell_h, o.spacing_y);
    const std::size_t cells = std::size_t(t.columns) * t.rows;
    if (cells == 0) throw Failure(o.source.path, "holds no whole cell of " + std::to_string(o.cell_w) + "x" + std::to_string(o.cell_h));
    // the map as it is held, a word a cell, and at most a sheet of every cell
    check_room(run, "tiles", 2, cells * 4 + cells * std::uint64_t(o.cell_w) * o.cell_h);

    std::unordered_map<std::string, unsigned> known;
    t.words.resize(cells);
    std::string cell(std::size_t(o.cell_w) * o.cell_h, '\0');
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            // Both positions step by cell plus spacing, matching cells_across, which is what keeps
            // the copy below inside the picture.
            const int x = o.margin_x + c * (o.cell_w + o.spacing_x), y = o.margin_y + r * (o.cell_h + o.spacing_y);
            for (int j = 0; j < o.cell_h; ++j) {
                std::copy_n(p.pixels.data() + std::size_t(y + j) * p.width + x, o.cell_w,
                            cell.data() + std::size_t(j) * o.cell_w);
            }
            unsigned& word = t.words[std::size_t(r) * t.columns + c];
            if (!o.keep_duplicates) {
                if (const std::optional<unsigned> seen = known_word(known, cell, o)) {
                    word = *seen;
                    continue;
                }
                // The number is taken before the tile is appended, so it equals the index the tile
                // is about to get.
                known.emplace(cell, static_cast<unsigned>(t.tiles.size()));
            }
            word = static_cast<unsigned>(t.tiles.size());
            t.tiles.push_back(cell);
        }
    }
    return t;
}

// The tiles in rows of --columns, the rest of the sheet the transparent index;
// a frame each for the data.
Picture tile_sheet(const TilesOptions& o, const Picture& p, const std::vector<std::string>& tiles, int transparent,
                   std::vector<AtlasFrame>& frames) {
    const int count = static_cast<int>(tiles.size());
    // Never wider than the tiles there are, and at least 1 so the division below is sound.
    const int across = std::max(1, std::min(o.columns, count));
    // Rounds up: 10 tiles in 4 columns need (10 + 3) / 4 = 3 rows, the last with two places left
    // as fill.
    const int down = (count + across - 1) / across;
    // Multiplied in 64 bits, so a large count cannot overflow before it is compared; past this
    // test both sides fit an int.
    if (std::int64_t(across) * o.cell_w > LARGEST_SIDE || std::int64_t(down) * o.cell_h > LARGEST_SIDE) {
        throw Failure(o.out, std::to_string(count) + " tiles in " + std::to_string(across) +
                                 " columns make a sheet past " + std::to_string(LARGEST_SIDE) +
                                 " pixels a side; --columns changes its shape");
    }
    Picture sheet;
    sheet.width = across * o.cell_w;
    sheet.height = down * o.cell_h;
    sheet.has_palette = p.has_palette;
    sheet.palette = p.palette;
    sheet.pixels.assign(std::size_t(sheet.width) * sheet.height,
                        static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
    const std::string stem = base_name(o.out);
    for (int t = 0; t < count; ++t) {
        const int x = (t % across) * o.cell_w, y = (t / across) * o.cell_h;
        for (int j = 0; j < o.cell_h; ++j) {
            std::copy_n(tiles[t].data() + std::size_t(j) * o.cell_w, o.cell_w,
                        sheet.pixels.data() + std::size_t(y + j) * sheet.width + x);
        }
        // Frame t is tile t of the map. A tile is neither trimmed nor turned, so its source size
        // is the cell's.
        AtlasFrame f;
        f.name = stem + "_" + std::to_string(t);
        f.x = x, f.y = y, f.w = o.cell_w, f.h = o.cell_h;
        f.source_w = o.cell_w, f.source_h = o.cell_h;
        frames.push_back(f);
    }
    return sheet;
}

// The map as its name's ending says: words of 16 bits, lines of CSV, or JSON.
Bytes map_bytes(CutRun& run, const TilesOptions& o, const Tiling& t) {
    const std::string ending = ending_of(o.map);
    Bytes map;
    if (ending == ".bin") {
        map.reserve(t.words.size() * 2);
        // Low byte first: word 258 is written as 2, 1. Mirror bits stay in the word, here and in
        // the CSV.
        for (const unsigned w : t.words) {
            map.push_back(static_cast<std::uint8_t>(w & 0xFF));
            map.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return map;
    }
    std::string text;
    if (ending == ".csv") {
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < t.columns; ++c) {
                text += (c == 0 ? "" : ",") + std::to_string(t.words[std::size_t(r) * t.columns + c]);
            }
            text += "\n";
        }
    } else {
        text = map_text_json(o, image_from(resolve_path(run, o.map), resolve_path(run, o.out)), t.columns, t.rows,
                             static_cast<int>(t.tiles.size()), t.words);
    }
    map.assign(text.begin(), text.end());
    return map;
}

// The sheet's data, printed or written.
void plan_sheet_data(CutRun& run, const TilesOptions& o, const Picture& sheet, std::vector<AtlasFrame> frames) {
    AtlasData data;
    data.source = o.out;
    data.image = image_from(resolve_path(run, o.data), resolve_path(run, o.out));
    data.width = sheet.width;
    data.height = sheet.height;
    data.frames = std::move(frames);
    const std::string text = atlas_text(data, data_format_named(o.data_format));
    if (o.data == "-") {
        plan_printing(run, text);
    } else {
        plan_output(run, o.data, Bytes(text.begin(), text.end()));
    }
}
}  // namespace

// map_bytes relies on this check, as it writes JSON for an ending that is neither .bin nor .csv.
void check_map_name(const std::string& map) {
    const std::string e = ending_of(map);
    if (e != ".json" && e != ".csv" && e != ".bin") {
        throw Failure(map, "the map's name must end in .json, .csv or .bin", EXIT_USAGE);
    }
}

void tiles_command(CutRun& run, const TilesOptions& o) {
    const int transparent = o.source.transparent >= 0 ? o.source.transparent : run.transparent;
    // Called for its Failure alone: an output name of no known kind stops the command before the
    // picture is read.
    output_kind(o.out);
    check_map_name(o.map);
    const Picture p = tiles_source(run, o.source);
    const Tiling t = tiled(run, p, o);
    const int count = static_cast<int>(t.tiles.size());
    // Numbers start at 0, so a count of exactly 1 << TILE_NUMBER_BITS still fits.
    if (ending_of(o.map) != ".json" && count > (1 << TILE_NUMBER_BITS)) {
        throw Failure(o.map, std::to_string(count) + " tiles do not fit the 14 bits of a map word (16384 at most)");
    }
    std::vector<AtlasFrame> frames;
    const Picture sheet = tile_sheet(o, p, t.tiles, transparent, frames);
    check_encodable(o.out, sheet.width, sheet.height, sheet.has_palette, static_cast<std::int16_t>(sheet.width),
                    static_cast<std::int16_t>(sheet.height));
    EncodeOptions encode;
    encode.transparent = transparent;
    const std::uint64_t sheet_pixels = sheet.pixels.size();
    plan_output(run, o.out, encode_picture(o.out, sheet, encode), sheet_pixels);
    plan_output(run, o.map, map_bytes(run, o, t));
    // Comes last because it moves the frames away, which tile_sheet filled above.
    if (!o.data.empty()) plan_sheet_data(run, o, sheet, std::move(frames));
}
