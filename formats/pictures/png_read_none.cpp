// The PNG reader of a build without libpng (the browser's).
#include "formats/pictures/png_read.h"

bool png_readable() { return false; }

IndexedPicture read_png(const std::uint8_t*, std::size_t, const PictureReadOptions&, PictureFacts& facts) {
    facts.kind = "PNG";
    throw PictureError("PNG pictures are not read in this build");
}

PngFacts png_facts(const std::uint8_t*, std::size_t) { throw PictureError("PNG pictures are not read in this build"); }
