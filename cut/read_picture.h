// Any input picture, its kind read from its content: PCX, a picture format with a
// signature (PNG, GIF, BMP, ILBM, PBM), a TGA by its name, or a sprite file.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>

#include <optional>

#include "cut/picture.h"
#include "formats/pictures/picture_read.h"
#include "formats/pictures/png_colours.h"

enum class PictureKind { pcx, sprite, png, gif, bmp, ilbm, pbm, tga };

// The reader of formats/pictures for a kind, if it has one.
std::optional<PictureFormat> coded_format(PictureKind kind);

struct ReadOptions {
    bool frame = false;             // a PCX as the editor shows it, 320x200
    const Palette* palette = nullptr;  // from --palette: maps colour PNGs, colours sprites
    int frame_index = 0;            // --frame-index: a GIF's frame
    bool all_frames = false;        // --all-frames: every frame of a GIF, side by side
};

// Throws a Failure naming `path` when it holds none of them. With `frame`, a PCX
// that ends inside its header is one, as the editor reads it.
PictureKind picture_kind(const std::string& path, const Bytes& file, bool frame = false);

// A colour PNG (RGB, or grey or RGB with alpha) or a BMP of 24 or 32 bits as its
// colours; nothing for a picture of indices. A file that does not read is a Failure
// naming `path`.
std::optional<ColourPicture> read_colour_picture(const std::string& path, const Bytes& file);

// The picture a reader of formats/pictures makes of `file`, with what it found.
Picture read_coded(const std::string& path, const Bytes& file, PictureFormat format, const ReadOptions& options,
                   PictureFacts* facts = nullptr);

struct CutRun;

// Pictures a run has decoded, the most recently used first, with what they came
// from: the file's stamp on the disk, or the bytes of an output planned earlier. A
// file changed since is decoded again. They are kept up to DECODED_BUDGET bytes, the
// least recently used let go first.
constexpr std::size_t DECODED_BUDGET = std::size_t{512} << 20;
struct DecodedPictures {
    struct Entry {
        std::string key;  // the file and how it was read
        std::string stamp;
        Bytes file;  // only where there is no stamp
        std::shared_ptr<const Picture> picture;
        std::size_t cost() const { return file.size() + picture->pixels.size() + sizeof(Picture); }
    };
    std::list<Entry> entries;
    std::size_t bytes = 0;
};

// The decoded picture, shared: a cut list reading one sheet for many lines decodes
// it once. Running out of memory is a Failure naming `path`.
std::shared_ptr<const Picture> read_picture(CutRun& run, const std::string& path, const ReadOptions& options);

// The palette of a PCX or PNG, or of a GIMP .gpl or JASC .pal text, by content.
Palette read_palette_file(CutRun& run, const std::string& path);
