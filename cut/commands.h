// The cutter's commands. Each reads its inputs and plans its outputs (file_io.h);
// nothing reaches the disk until the caller writes the plan.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cut/atlas_data.h"
#include "cut/picture.h"

// The picture and how it is read, shared by every command that takes one.
struct Source {
    std::string path;
    bool frame = false;
    std::string palette;  // --palette FILE, or empty
    int transparent = -1;
    int frame_index = 0;      // --frame-index N: a GIF's frame
    bool all_frames = false;  // --all-frames: a GIF's frames side by side
};

// A box on the picture: the top-left pixel, 0-based, and the size.
struct Region {
    int left = 0, top = 0;
    int w = 0, h = 0;
};

struct CutOptions {
    Source source;
    Region region;
    std::string out;
    std::optional<Pivot> pivot;  // its frame's, in the data of a cut list's run
};

struct GridOptions {
    Source source;
    int cell_w = 0, cell_h = 0;    // --cell
    int columns = 0, rows = 0;     // --count
    int offset_x = 0, offset_y = 0;
    int gap_x = 0, gap_y = 0;
    bool skip_empty = false;
    int background = 0;
    bool background_given = false;
    std::string partial = "drop";  // drop, keep or pad
    std::string pattern;  // empty with --data: only the data is written
    std::string json;
    AtlasOptions atlas;
};

struct DetectOptions {
    Source source;
    std::vector<int> background;  // none: the commonest colour on the border
    int frame_colour = -1;        // --frame-colour: the sprites are the cells its lines bound
    bool keep_contained = false;
    int connect = 8;
    int min_w = 1, min_h = 1;
    int merge = 0;
    std::string pattern;
    std::string json;
    AtlasOptions atlas;
};

struct TrimOptions {
    Source source;
    int background = 0;
    std::string out;
    std::string json;
};

struct PaletteOptions {
    Source source;
    std::string format;  // empty: from the output's ending
    std::string out;
};

struct InfoOptions {
    Source source;
    bool json = false;
};

struct CutRun;

// The picture a source names, read (and recoloured by its --palette) once a run.
std::shared_ptr<const Picture> load_source(CutRun& run, const Source& source);

void cut_command(CutRun& run, const CutOptions& options);
void grid_command(CutRun& run, const GridOptions& options);
void detect_command(CutRun& run, const DetectOptions& options);
void trim_command(CutRun& run, const TrimOptions& options);
void convert_command(CutRun& run, const Source& source, const std::string& out);
void palette_command(CutRun& run, const PaletteOptions& options);
// Prints to standard output.
void info_command(CutRun& run, const InfoOptions& options);

// The box the editor's status line shows as X1:a Y1:b X2:c Y2:d.
Region region_from_status_line(int x1, int y1, int x2, int y2);
