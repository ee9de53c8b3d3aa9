// GIF pictures (87a and 89a) as indices: the frames drawn over each other on the
// logical screen, from the records of the build's GIF decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/pictures/indexed_picture.h"

class GifStream;

// The canvas after frame `options.frame`, each frame drawn over the ones before as
// their disposal says, or with `options.all_frames` every frame's canvas side by
// side. The palette is the colour table of the frames drawn, which must be one.
IndexedPicture read_gif(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts);

// As read_gif, over the stream `open` gives: one decoder checked against the other.
using GifOpener = std::unique_ptr<GifStream> (*)(const std::uint8_t* data, std::size_t size);
IndexedPicture read_gif_with(GifOpener open, const std::uint8_t* data, std::size_t size,
                             const PictureReadOptions& options, PictureFacts& facts);
