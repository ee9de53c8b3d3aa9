/*
 * Feeds libpng from bytes in memory and carries its errors back. The callbacks share source_:
 * read_bytes moves its position along, and on_error stores the message there before jumping to the
 * caller's setjmp point.
 */
#include "formats/pictures/png_memory_read.h"

#include <cstring>
#include <new>

namespace {
void read_bytes(png_structp png, png_bytep to, png_size_t length) {
    auto* s = static_cast<PngMemoryRead::Source*>(png_get_io_ptr(png));
    if (s->size - s->at < length) png_error(png, "the file ends early");
    std::memcpy(to, s->data + s->at, length);
    s->at += length;
}

void on_error(png_structp png, png_const_charp message) {
    static_cast<PngMemoryRead::Source*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}
}  // namespace

PngMemoryRead::PngMemoryRead(const std::uint8_t* data, std::size_t size) : source_{data, size, 0, {}} {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source_, on_error, on_warning);
    if (png != nullptr) info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        // Releases whichever structure was made, since the destructor does not run when a
        // constructor throws; png_destroy_read_struct accepts null here.
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::bad_alloc();
    }
    png_set_read_fn(png, &source_, read_bytes);
    // the size is checked against the caller's limits, with their own message
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
}

PngMemoryRead::~PngMemoryRead() { png_destroy_read_struct(&png, &info, nullptr); }
