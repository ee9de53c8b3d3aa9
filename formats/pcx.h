// 256-colour PCX pictures: decoding the picture data into a frame or an image.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t PCX_HEADER_BYTES = 128;

// Tops up a decoding's input: fills `buffer` with up to `capacity` bytes of the
// picture data that follows the header, and returns how many; 0 once it has ended.
using PcxInput = std::size_t (*)(std::uint8_t* buffer, std::size_t capacity);

// Decodes the picture that `header` describes into the 320x200 frame `destination`,
// taking the data from `refill` as it goes, so that no file is ever held whole. The
// frame is not cleared first.
void decode_pcx_picture(const std::uint8_t* header, PcxInput refill, std::uint8_t* destination);

// Decodes the picture of a whole PCX file held in memory into `destination`, as a
// decoding from the file would, after clearing it.
void decode_pcx(const std::uint8_t* file, std::size_t size, std::uint8_t* destination);

// Whether the header's Xmax, Ymax and BytesPerLine describe the file's scan lines;
// only then has a picture a size of its own beyond the editor's frame.
bool pcx_has_scan_lines(const std::uint8_t* header);

// Decodes the width x height picture of a whole PCX file held in memory into `out`
// (null: only walk the data), row-major with a stride of width, by the reader's own
// scan-line rule. Returns the offset just behind the last byte used, or size + 1
// when the data ran out.
std::size_t decode_pcx_image(const std::uint8_t* file, std::size_t size, int width, int height, int bytes_per_line,
                             std::uint8_t* out);
