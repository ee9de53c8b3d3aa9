// The picture data is decoded as it is read, a chunk at a time.
#include "app/pcx_loader.h"

#include <cstring>

#include "formats/pcx.h"
#include "platform/services.h"

std::uint8_t pcx_header[128];

namespace {
FileHandle* source_file;  // the file being decoded

std::size_t read_picture_data(std::uint8_t* buffer, std::size_t capacity) {
    return read_file(source_file, buffer, capacity);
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
    decode_pcx_picture(pcx_header, read_picture_data, destination);
    source_file = nullptr;
    close_file(file);
}
