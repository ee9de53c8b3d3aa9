// A picture file the program opens, handed to it as the one kind it reads: a PNG,
// GIF, BMP or IFF picture, told by its signature, becomes a 256-colour PCX of the
// same indices and palette. Anything else is left as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How many of a file's first bytes tell whether it may be a picture to convert.
constexpr std::size_t PICTURE_SIGNATURE_BYTES = 32;

// Whether these first bytes carry the signature of a picture that is converted.
bool has_picture_signature(const std::uint8_t* start, std::size_t size);

struct PictureAsPcx {
    enum class Outcome {
        unchanged,         // not a picture converted, or not one that reads: as it is
        converted,         // `pcx` holds it
        too_many_colours,  // a colour picture of more than 256 colours, `colours` of them
    };
    Outcome outcome = Outcome::unchanged;
    std::vector<std::uint8_t> pcx;
    std::size_t colours = 0;
};

// The whole file's bytes, as the program would see them.
PictureAsPcx picture_as_pcx(const std::uint8_t* data, std::size_t size);
