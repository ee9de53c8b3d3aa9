// The GIF reader of a build without giflib (the browser's).
#include "formats/pictures/gif_read.h"

bool gif_readable() { return false; }

IndexedPicture read_gif(const std::uint8_t*, std::size_t, const PictureReadOptions&, PictureFacts& facts) {
    facts.kind = "GIF";
    throw PictureError("GIF pictures are not read in this build");
}
