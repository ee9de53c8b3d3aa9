// Any input picture, its kind read from its content: PNG, PCX or sprite file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cut/picture.h"

enum class PictureKind { png, pcx, sprite };

struct ReadOptions {
    bool frame = false;             // a PCX as the editor shows it, 320x200
    const Palette* palette = nullptr;  // from --palette: maps colour PNGs, colours sprites
};

// Throws a Failure naming `path` when it holds none of the three. With `frame`, a
// PCX that ends inside its header is one, as the editor reads it.
PictureKind picture_kind(const std::string& path, const Bytes& file, bool frame = false);

// The decoded picture, shared: a cut list reading one sheet for many lines decodes
// it once. Decoded pictures are kept up to DECODED_BUDGET bytes, the least recently
// used let go first. Running out of memory is a Failure naming `path`.
std::shared_ptr<const Picture> read_picture(const std::string& path, const ReadOptions& options);
constexpr std::size_t DECODED_BUDGET = std::size_t{512} << 20;

// The palette of a PCX or PNG, or of a GIMP .gpl or JASC .pal text, by content.
Palette read_palette_file(const std::string& path);
