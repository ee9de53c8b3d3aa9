// Output files by their name's ending: .spr, .png, .pcx, .bmp, .gif or .raw.
#pragma once

#include <cstdint>
#include <string>

#include "cut/picture.h"

enum class OutputKind { sprite, png, pcx, bmp, gif, raw };

// A name's ending in lower case, with its dot: ".png".
std::string ending_of(const std::string& path);

// A usage Failure for any other ending.
OutputKind output_kind(const std::string& path);

struct EncodeOptions {
    int transparent = -1;  // a PNG's tRNS index, a GIF's transparent one
};

// Throws the Failure that encode_picture would for a picture of this size, before
// any pixel is cut: a PNG or PCX needs pixels and a palette.
void check_encodable(const std::string& path, int width, int height, bool has_palette, std::int16_t sprite_w,
                     std::int16_t sprite_h);

// The picture as the file `path` names it. A sprite file of a box with a width or
// height below 1 holds only those two words, as the editor's save writes it; the
// other kinds need pixels, and the pictures a palette.
Bytes encode_picture(const std::string& path, const Picture& picture, const EncodeOptions& options,
                     std::int16_t sprite_w, std::int16_t sprite_h);
Bytes encode_picture(const std::string& path, const Picture& picture, const EncodeOptions& options);
