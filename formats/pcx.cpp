// The PCX decoder. The picture data goes through a small buffer topped up from its
// input as the decoding consumes it.
#include "formats/pcx.h"

#include <algorithm>
#include <cstring>

#include "platform/screen_size.h"

bool pcx_has_scan_lines(const std::uint8_t* header) {
    const auto xmax = static_cast<std::int16_t>(header[8] | header[9] << 8);
    const auto ymax = static_cast<std::int16_t>(header[10] | header[11] << 8);
    const int bytes_per_line = header[66] | header[67] << 8;
    return xmax >= 0 && ymax >= 0 && bytes_per_line >= xmax + 1;
}

namespace {
constexpr std::size_t INPUT_CHUNK = 16384;

// The picture data not yet decoded. `source` tops it up; it is null for a file held
// in memory and once the data's end has been reached.
PcxInput source;
const std::uint8_t* input;
const std::uint8_t* input_end;
std::uint8_t input_buffer[INPUT_CHUNK];

void top_up_input() {
    const std::size_t got = source(input_buffer, INPUT_CHUNK);
    if (got == 0) source = nullptr;
    input = input_buffer;
    input_end = input_buffer + got;
}

bool input_used_up() {
    if (input == input_end && source != nullptr) top_up_input();
    return input == input_end;
}

// Set once a byte is read past the data's end; only the cutter's report looks at it.
bool input_ran_out;

// The decoding never tests for the end of the file on purpose: a byte read past it
// counts as FFh, a run of 63 pixels of colour 255.
std::uint8_t next_byte() {
    if (!input_used_up()) return *input++;
    input_ran_out = true;
    return 0xFF;
}

// One item: a single pixel below C0h, else a run whose low 6 bits are the count
// (0 stores nothing) followed by its value.
void read_item(int& count, std::uint8_t& value) {
    value = next_byte();
    count = 1;
    if (value >= 0xC0) {
        count = value & 0x3F;
        value = next_byte();
    }
}

// The column rule, kept on purpose for headers that do not describe their scan
// lines: rows of Xmax + 1 pixels, each item stored whole at row x 320 + column,
// whatever the column, before the end of its row is tested.
void decode_by_columns(std::int16_t xmax, std::int16_t ymax, std::uint8_t* destination) {
    const std::int16_t column_limit = xmax > 319 ? 319 : xmax;
    const std::int16_t row_limit = ymax > 199 ? 199 : ymax;
    std::int16_t column = 0;
    std::int16_t row = 0;
    do {
        int count = 0;
        std::uint8_t value = 0;
        read_item(count, value);
        // pixels at offset 64000 or more are not stored
        const int offset = row * SCREEN_WIDTH + column;
        const int stored = std::clamp(SCREEN_BYTES - offset, 0, count);
        if (stored > 0) std::memset(destination + offset, value, static_cast<std::size_t>(stored));
        column = static_cast<std::int16_t>(column + count);
        if (column > column_limit) {
            column = 0;
            ++row;
        }
    } while (row <= row_limit);
}

// The decoded bytes are one stream cut into scan lines of `bytes_per_line`; row r
// shows the first `visible` bytes of scan line r at r x `stride`, and a run goes on
// across the end of a scan line. So a pad byte, a wide picture or a run across a line
// end leaves the rows aligned. Once the data is used up the rest of the stream is
// colour 255. A null `destination` only walks the data.
void decode_scan_lines(int visible, int bytes_per_line, int rows, std::size_t stride, std::uint8_t* destination) {
    const auto fill = [&](int row, int column, std::uint8_t value, int count) {
        if (destination != nullptr) std::memset(destination + row * stride + column, value, count);
    };
    int row = 0;
    int column = 0;  // within the scan line
    while (row < rows) {
        if (input_used_up()) {
            // every item from here on is a run of colour 255: so is the rest of each row
            input_ran_out = true;
            for (; row < rows; ++row, column = 0) {
                if (column < visible) fill(row, column, 0xFF, visible - column);
            }
            return;
        }
        int count = 0;
        std::uint8_t value = 0;
        read_item(count, value);
        // an item is stored piece by piece: up to the end of the line's visible part,
        // up to the end of its hidden rest, and on into the next line
        while (count > 0 && row < rows) {
            const int piece = std::min(count, (column < visible ? visible : bytes_per_line) - column);
            if (column < visible) fill(row, column, value, piece);
            count -= piece;
            column += piece;
            if (column == bytes_per_line) {
                column = 0;
                ++row;
            }
        }
    }
}

// Of the header only Xmax, Ymax and BytesPerLine are read, on purpose: every file
// that opens is decoded, whatever it claims to be. Xmin and Ymin are ignored.
void decode_picture(const std::uint8_t* header, std::uint8_t* destination) {
    const auto xmax = static_cast<std::int16_t>(header[8] | header[9] << 8);
    const auto ymax = static_cast<std::int16_t>(header[10] | header[11] << 8);
    const int bytes_per_line = header[66] | header[67] << 8;
    if (pcx_has_scan_lines(header)) {
        decode_scan_lines(std::min(xmax + 1, SCREEN_WIDTH), bytes_per_line, std::min(ymax + 1, SCREEN_HEIGHT),
                          SCREEN_WIDTH, destination);
    } else {
        decode_by_columns(xmax, ymax, destination);
    }
}
}  // namespace

void decode_pcx_picture(const std::uint8_t* header, PcxInput refill, std::uint8_t* destination) {
    source = refill;
    input = input_end = input_buffer;
    decode_picture(header, destination);
    source = nullptr;
}

namespace {
// A whole file held in memory is its own input: its data starts behind the header.
void take_input_from(const std::uint8_t* file, std::size_t size) {
    source = nullptr;
    input = file + std::min<std::size_t>(size, PCX_HEADER_BYTES);
    input_end = file + size;
    input_ran_out = false;
}
}  // namespace

void decode_pcx(const std::uint8_t* file, std::size_t size, std::uint8_t* destination) {
    std::memset(destination, 0, SCREEN_BYTES);
    std::uint8_t header[PCX_HEADER_BYTES] = {};
    if (size > 0) std::memcpy(header, file, std::min<std::size_t>(size, sizeof header));
    take_input_from(file, size);
    decode_picture(header, destination);
}

std::size_t decode_pcx_image(const std::uint8_t* file, std::size_t size, int width, int height, int bytes_per_line,
                             std::uint8_t* out) {
    take_input_from(file, size);
    decode_scan_lines(width, bytes_per_line, height, static_cast<std::size_t>(width), out);
    return input_ran_out ? size + 1 : static_cast<std::size_t>(input - file);
}
