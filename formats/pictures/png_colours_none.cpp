// The browser's build has no libpng: no PNG reads as colours there.
#include "formats/pictures/png_colours.h"

ColourPicture read_png_colours(const std::uint8_t*, std::size_t, int, std::uint64_t) {
    throw PngColoursError("this build reads no PNG");
}
