// The PCX reader. The picture data goes through a small buffer topped up from the
// file as the decoding consumes it, so no file is ever held whole.
#include "formats/pcx.h"

#include <algorithm>
#include <cstring>

#include "platform/services.h"

std::uint8_t pcx_header[128];

bool pcx_has_scan_lines(const std::uint8_t* header) {
    const auto xmax = static_cast<std::int16_t>(header[8] | header[9] << 8);
    const auto ymax = static_cast<std::int16_t>(header[10] | header[11] << 8);
    const int bytes_per_line = header[66] | header[67] << 8;
    return xmax >= 0 && ymax >= 0 && bytes_per_line >= xmax + 1;
}

namespace {
constexpr std::size_t INPUT_CHUNK = 16384;

// The picture data not yet decoded. `source_file` tops it up; it is null for a file
// held in memory and once the file's end has been reached.
FileHandle* source_file;
const std::uint8_t* input;
const std::uint8_t* input_end;
std::uint8_t input_buffer[INPUT_CHUNK];

void top_up_input() {
    const std::size_t got = read_file(source_file, input_buffer, INPUT_CHUNK);
    if (got == 0) source_file = nullptr;
    input = input_buffer;
    input_end = input_buffer + got;
}

bool input_used_up() {
    if (input == input_end && source_file != nullptr) top_up_input();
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
void decode_by_columns(std::int16_t xmax, std::int16_t ymax, FrameBuffer destination) {
    const std::int16_t column_limit = xmax > 319 ? 319 : xmax;
    const std::int16_t row_limit = ymax > 199 ? 199 : ymax;
    std::int16_t column = 0;
    std::int16_t row = 0;
    do {
        int count = 0;
        std::uint8_t value = 0;
        read_item(count, value);
        // pixels at offset 64000 or more are not stored
        const int offset = row * FRAME_WIDTH + column;
        const int stored = std::clamp(FRAME_BYTES - offset, 0, count);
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
void decode_picture(const std::uint8_t* header, FrameBuffer destination) {
    const auto xmax = static_cast<std::int16_t>(header[8] | header[9] << 8);
    const auto ymax = static_cast<std::int16_t>(header[10] | header[11] << 8);
    const int bytes_per_line = header[66] | header[67] << 8;
    if (pcx_has_scan_lines(header)) {
        decode_scan_lines(std::min(xmax + 1, FRAME_WIDTH), bytes_per_line, std::min(ymax + 1, FRAME_HEIGHT),
                          FRAME_WIDTH, destination);
    } else {
        decode_by_columns(xmax, ymax, destination);
    }
}
}  // namespace

void load_pcx(const char* file_name, FrameBuffer destination) {
    FileHandle* file = open_file_read(file_name);
    if (file == nullptr) return;
    std::memset(destination, 0, FRAME_BYTES);
    // Whatever a short file lacks of the header or the palette stays 0.
    std::memset(pcx_header, 0, sizeof pcx_header);
    read_file(file, pcx_header, sizeof pcx_header);
    // A file shorter than 768 bytes cannot be positioned 768 before its end, so it
    // stays at its start: its palette is the file's bytes from the first on.
    std::memset(palette, 0, sizeof palette);
    seek_file(file, 0, SeekFrom::start);
    seek_file(file, -768, SeekFrom::end);
    read_file(file, palette, sizeof palette);
    for (std::uint8_t& component : palette) component >>= 2;
    set_palette(palette);
    seek_file(file, 128, SeekFrom::start);
    source_file = file;
    input = input_end = input_buffer;
    decode_picture(pcx_header, destination);
    source_file = nullptr;
    close_file(file);
}

namespace {
// A whole file held in memory is its own input: its data starts behind the header.
void take_input_from(const std::uint8_t* file, std::size_t size) {
    source_file = nullptr;
    input = file + std::min<std::size_t>(size, sizeof pcx_header);
    input_end = file + size;
    input_ran_out = false;
}
}  // namespace

void decode_pcx(const std::uint8_t* file, std::size_t size, FrameBuffer destination) {
    std::memset(destination, 0, FRAME_BYTES);
    std::uint8_t header[128] = {};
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
