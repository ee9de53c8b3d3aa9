// GIF decoded without giflib, for the browser's build, which has none: the blocks
// of the file and the LZW data of each image, over the file's bytes, taking no
// memory but its fixed tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/pictures/gif_stream.h"

// Refuses a file with the line giflib's stream gives for it, but for an image whose
// code names an entry its table does not hold yet, which giflib decodes as
// something made up and this refuses.
std::unique_ptr<GifStream> open_own_gif_stream(const std::uint8_t* data, std::size_t size);
