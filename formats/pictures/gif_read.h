// GIF pictures (87a and 89a) as indices, through giflib's line-by-line calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pictures/indexed_picture.h"

// false in a build without giflib, whose read_gif refuses every file
bool gif_readable();

// The canvas after frame `options.frame`, each frame drawn over the ones before as
// their disposal says, or with `options.all_frames` every frame's canvas side by
// side. The palette is the colour table of the frames drawn, which must be one.
IndexedPicture read_gif(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts);
