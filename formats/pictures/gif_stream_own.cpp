// The GIF stream of a build without giflib (the browser's): our own decoder.
#include "formats/pictures/gif_decode.h"
#include "formats/pictures/gif_stream.h"

std::unique_ptr<GifStream> open_gif_stream(const std::uint8_t* data, std::size_t size) {
    return open_own_gif_stream(data, size);
}
