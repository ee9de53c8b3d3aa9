// A GIF file as its decoder gives it, record by record: the logical screen, each
// extension's graphic control, each image's descriptor and its lines of indices.
// The native build decodes through giflib, the browser's with a decoder of its own;
// both refuse a file with the same line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// A colour table as the file holds it.
struct GifTable {
    int entries = 0;  // 2 to 256, a power of two
    int bits = 0;     // entries is 1 << bits
    std::array<std::uint8_t, 768> rgb{};
};

struct GifScreen {
    int width = 0, height = 0;
    int background = 0;  // an index into the global table
    std::optional<GifTable> table;
};

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::optional<GifTable> table;  // the frame's own
};

// A graphic control extension's disposal method and transparent index.
struct GifControl {
    static constexpr int UNSPECIFIED = 0, LEAVE = 1, TO_BACKGROUND = 2, TO_PREVIOUS = 3;
    int disposal = UNSPECIFIED;
    int transparent = -1;  // -1 for none
};

// Every call gives a PictureError for a file it cannot read, but record().
class GifStream {
public:
    enum class Record { image, extension, end, unreadable };

    virtual ~GifStream() = default;
    virtual const GifScreen& screen() const = 0;
    // The next record's kind; unreadable when the file has no byte left or the byte
    // names no record, and then throw_unreadable() gives its error.
    virtual Record record() = 0;
    [[noreturn]] virtual void throw_unreadable() const = 0;
    // Whether every byte of the file has been taken.
    virtual bool all_read() const = 0;
    // An extension, whole: its graphic control when it is one of 4 bytes.
    virtual std::optional<GifControl> extension() = 0;
    // An image's descriptor, its table and the size of its first codes.
    virtual GifImage image() = 0;
    // The next `width` indices of the image, from the top row down as the file stores
    // them; after the last, the rest of its data is passed.
    virtual void line(std::uint8_t* row, int width) = 0;
    // The image's data passed unread.
    virtual void skip_image() = 0;
};

// The stream of this build's decoder, over `size` bytes that outlive it; refuses a
// file that does not open as a GIF.
std::unique_ptr<GifStream> open_gif_stream(const std::uint8_t* data, std::size_t size);
