#include "cut/pcx_read.h"

#include <algorithm>
#include <cstring>

#include "cut/failure.h"
#include "formats/pcx.h"
#include "platform/screen_size.h"

namespace {
constexpr std::size_t HEADER_BYTES = 128;
constexpr std::uint64_t MOST_RUN = 63;  // pixels of one run
constexpr std::size_t PALETTE_BYTES = 768;
constexpr std::uint8_t PALETTE_MARK = 0x0C;

// Low byte first, and signed: FF FF gives -1, not 65535.
int word(const Bytes& f, std::size_t at) { return static_cast<std::int16_t>(f[at] | f[at + 1] << 8); }

// The file's own 8-bit palette: its last 768 bytes, or, in a file too short to hold
// them, its first bytes with the rest 0, as the editor takes it.
Palette file_palette(const Bytes& file) {
    // Starts as all zeros, which is what a short file leaves in the entries it does not reach.
    Palette p;
    const std::size_t from = file.size() >= PALETTE_BYTES ? file.size() - PALETTE_BYTES : 0;
    std::copy(file.begin() + static_cast<std::ptrdiff_t>(from),
              file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), from + PALETTE_BYTES)),
              p.rgb.begin());
    return p;
}
}  // namespace

PcxFacts pcx_facts(const Bytes& file) {
    // A copy padded with zeros, so a file shorter than 128 bytes gives 0 for the missing fields
    // instead of a read past its end.
    Bytes header(HEADER_BYTES, 0);
    std::copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), HEADER_BYTES)),
              header.begin());
    PcxFacts f;
    f.manufacturer = header[0];
    f.version = header[1];
    f.encoding = header[2];
    f.bits = header[3];
    f.xmin = word(header, 4);
    f.ymin = word(header, 6);
    f.xmax = word(header, 8);
    f.ymax = word(header, 10);
    f.planes = header[65];
    f.bytes_per_line = header[66] | header[67] << 8;
    f.scan_lines = pcx_has_scan_lines(header.data());
    // The length is tested first, so the index cannot wrap and the byte found lies behind the
    // header.
    f.has_marker = file.size() >= HEADER_BYTES + PALETTE_BYTES + 1 && file[file.size() - PALETTE_BYTES - 1] == PALETTE_MARK;
    // the data ends at the marker when there is one, else where the palette begins
    const std::size_t data_end = f.has_marker ? file.size() - PALETTE_BYTES - 1
                                 : file.size() > HEADER_BYTES + PALETTE_BYTES ? file.size() - PALETTE_BYTES
                                                                             : file.size();
    if (f.scan_lines) {
        const std::size_t used = decode_pcx_image(file.data(), file.size(), f.xmax + 1, f.ymax + 1, f.bytes_per_line,
                                                  nullptr);
        // In a 1000-byte file with a marker the data ends at 231, so a decoder that used 232 bytes
        // has run into the marker.
        f.ends_early = used > data_end;
    }
    return f;
}

Picture read_pcx(const std::string& name, const Bytes& file, bool frame, bool strict) {
    const PcxFacts f = pcx_facts(file);
    // refused before anything is said of its data
    if (!frame && f.scan_lines) {
        const std::int64_t width = std::int64_t(f.xmax) + 1;
        const std::int64_t height = std::int64_t(f.ymax) + 1;
        check_picture_size(name, width, height);
        // a run of two bytes gives at most 63 pixels: a picture larger than the editor's
        // frame and than its data could give is not made from its header alone
        const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
        if (pixels > SCREEN_BYTES && pixels > MOST_RUN * (file.size() / 2 + 1)) {
            throw Failure(name, "its header claims " + std::to_string(width) + "x" + std::to_string(height) +
                                    " pixels, more than its " + std::to_string(file.size()) + " bytes can hold");
        }
    }
    if (file.size() < HEADER_BYTES) warn(strict, name, "it ends inside its header; the rest is read as 0, as in the editor");
    if (f.manufacturer != 0x0A) warn(strict, name, "manufacturer byte is not 0Ah");
    if (f.encoding != 1) warn(strict, name, "encoding is not 1 (run-length)");
    if (f.bits != 8 || f.planes != 1) {
        warn(strict, name, std::to_string(f.bits) + " bits and " + std::to_string(f.planes) +
                       " planes, decoded as 8 bits and 1 plane");
    }
    if (f.ends_early) warn(strict, name, "its picture data ends early; the rest is colour 255");
    if (!f.has_marker) warn(strict, name, "no 0Ch marker before the palette");

    Picture p;
    p.has_palette = true;
    p.palette = file_palette(file);
    if (frame || !f.scan_lines) {
        if (!frame) warn(strict, name, "its header does not describe its scan lines; read as the editor shows it, 320x200");
        p.width = SCREEN_WIDTH;
        p.height = SCREEN_HEIGHT;
        p.pixels.resize(SCREEN_BYTES);
        decode_pcx(file.data(), file.size(), p.pixels.data());
        return p;
    }
    p.width = f.xmax + 1;
    p.height = f.ymax + 1;
    p.pixels.assign(std::size_t(p.width) * p.height, 0);
    decode_pcx_image(file.data(), file.size(), p.width, p.height, f.bytes_per_line, p.pixels.data());
    return p;
}
