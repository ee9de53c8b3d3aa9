// The GIF stream of the native build: giflib's line-by-line calls over memory.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "formats/pictures/gif_stream.h"
#include "formats/pictures/indexed_picture.h"

namespace {
// How far giflib has read in the file's bytes. `at` never passes `size`, so `size - at` cannot
// wrap.
struct Memory {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// giflib's read call, which finds its Memory through UserData. Near the end it hands over what is
// left: with 8 of 10 bytes taken, a call for 5 gives 2, and giflib takes the short count as a
// failed read.
int read_memory(GifFileType* gif, GifByteType* to, int length) {
    auto* m = static_cast<Memory*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)), m->size - m->at);
    if (n == 0) return 0;  // an empty file has no bytes to point at
    std::memcpy(to, m->data + m->at, n);
    m->at += n;
    return static_cast<int>(n);
}

std::string why(int code) {
    // giflib 5.2.1 names no error when the file ends before an image's code size, and
    // a screen's descriptor or colour table cut short "No screen descriptor detected"
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_SUCCEEDED || code == D_GIF_ERR_NO_SCRN_DSCR) {
        return "not a readable GIF: the file ends early";
    }
    const char* text = GifErrorString(code);
    return std::string("not a readable GIF: ") + (text != nullptr ? text : "error " + std::to_string(code));
}

// Copies the colours out, since giflib frees a frame's map when it reads the next descriptor. No
// map gives no table rather than an empty one; 256 colours fill `rgb` exactly.
std::optional<GifTable> table_of(const ColorMapObject* map) {
    if (map == nullptr) return std::nullopt;
    GifTable t;
    t.entries = map->ColorCount;
    t.bits = map->BitsPerPixel;
    for (int i = 0; i < map->ColorCount; ++i) {
        t.rgb[std::size_t(i) * 3] = map->Colors[i].Red;
        t.rgb[std::size_t(i) * 3 + 1] = map->Colors[i].Green;
        t.rgb[std::size_t(i) * 3 + 2] = map->Colors[i].Blue;
    }
    return t;
}

// Calls follow the file's order: record() first, then extension() for an extension, or image() and
// after it line() for every row or else skip_image(), so that the next record() begins at a
// record's first byte.
class GiflibStream final : public GifStream {
public:
    GiflibStream(const std::uint8_t* data, std::size_t size) : memory_{data, size, 0} {
        int error = 0;
        // DGifOpen reads the header and the screen descriptor itself, so a bad one fails here,
        // where there is no gif_ yet to ask for its error.
        gif_ = DGifOpen(&memory_, read_memory, &error);
        if (gif_ == nullptr) {
            if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
            throw PictureError(why(error));
        }
        screen_.width = gif_->SWidth;
        screen_.height = gif_->SHeight;
        screen_.background = gif_->SBackGroundColor;
        screen_.table = table_of(gif_->SColorMap);
    }
    ~GiflibStream() override {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
    // A copy would close the same decoder twice, and giflib would go on reading through the first
    // object's memory_.
    GiflibStream(const GiflibStream&) = delete;
    GiflibStream& operator=(const GiflibStream&) = delete;

    const GifScreen& screen() const override { return screen_; }

    Record record() override {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return Record::unreadable;
        if (type == TERMINATE_RECORD_TYPE) return Record::end;
        return type == EXTENSION_RECORD_TYPE ? Record::extension : Record::image;
    }
    // Passing GIF_ERROR makes check() throw whatever happens, with the code giflib left in
    // gif_->Error when record() failed.
    void throw_unreadable() const override { check(GIF_ERROR); }
    bool all_read() const override { return memory_.at == memory_.size; }

    std::optional<GifControl> extension() override {
        int code = 0;
        GifByteType* block = nullptr;
        check(DGifGetExtension(gif_, &code, &block));
        std::optional<GifControl> control;
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        // A block from giflib begins with its length, so the data starts at block + 1, and
        // DGifExtensionToGCB refuses a length other than 4. Only the first block is looked at; the
        // loop below passes the rest to reach the next record.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
            control = GifControl{gcb.DisposalMode, gcb.TransparentColor};
        }
        while (block != nullptr) check(DGifGetExtensionNext(gif_, &block));
        return control;
    }

    GifImage image() override {
        check(DGifGetImageDesc(gif_));
        const GifImageDesc& desc = gif_->Image;
        GifImage image;
        image.left = desc.Left;
        image.top = desc.Top;
        image.width = desc.Width;
        image.height = desc.Height;
        image.interlaced = desc.Interlace;
        image.table = table_of(desc.ColorMap);
        return image;
    }

    void line(std::uint8_t* row, int width) override { check(DGifGetLine(gif_, row, width)); }

    void skip_image() override {
        int code_size = 0;
        GifByteType* block = nullptr;
        check(DGifGetCode(gif_, &code_size, &block));
        while (block != nullptr) check(DGifGetCodeNext(gif_, &block));
    }

private:
    void check(int result) const {
        if (result == GIF_ERROR) {
            // Lack of memory says nothing about the file, so it is not reported as a PictureError.
            if (gif_->Error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
            throw PictureError(why(gif_->Error));
        }
    }

    Memory memory_;
    GifFileType* gif_ = nullptr;
    GifScreen screen_;
};
}  // namespace

std::unique_ptr<GifStream> open_gif_stream(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<GiflibStream>(data, size);
}
