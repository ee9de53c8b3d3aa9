// One libpng read of a PNG held in memory: its structures, released however the
// read ends, and the message of the libpng error that stopped it. The caller sets
// its own jump point with setjmp(png_jmpbuf(png)) before the first read.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>

class PngMemoryRead {
public:
    PngMemoryRead(const std::uint8_t* data, std::size_t size);
    ~PngMemoryRead();
    PngMemoryRead(const PngMemoryRead&) = delete;
    PngMemoryRead& operator=(const PngMemoryRead&) = delete;

    // "not a readable PNG: " and libpng's message
    std::string why() const { return "not a readable PNG: " + source_.error; }

    png_structp png = nullptr;
    png_infop info = nullptr;

    // the bytes libpng reads from, and what its error handler heard
    struct Source {
        const std::uint8_t* data;
        std::size_t size;
        std::size_t at;
        std::string error;
    };

private:
    Source source_;
};
