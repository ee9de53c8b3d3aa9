/*
 * Writes GIF files into a byte vector through giflib's encoder. Both entry points build an
 * Encoder, whose constructor writes the header and the global palette, then add extensions and
 * pictures in file order and take the bytes from finish(). giflib's output goes through append()
 * to the end of the encoder's own vector, so the order of the calls is the order in the file. A
 * giflib call that fails becomes a PictureError, or std::bad_alloc when memory ran out.
 */
#include "formats/pictures/gif_write.h"

#include <gif_lib.h>

#include <new>
#include <string>

#include "formats/pictures/indexed_picture.h"

namespace {
int append(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// One file being written, and giflib's clean-up of it.
class Encoder {
public:
    Encoder(int width, int height, const std::uint8_t* palette, bool animated) {
        int error = 0;
        gif_ = EGifOpen(&out_, append, &error);
        if (gif_ == nullptr) fail(error);
        ColorMapObject* map = GifMakeMapObject(256, nullptr);
        if (map == nullptr) throw std::bad_alloc();
        for (int i = 0; i < 256; ++i) map->Colors[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
        // The version goes out with the screen descriptor, so it is set before it. Extensions need
        // 89a; a picture without them is written as 87a.
        EGifSetGifVersion(gif_, animated);
        const int result = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
        // giflib keeps a copy of its own. The map is freed before check() so that a throw does not
        // leak it.
        GifFreeMapObject(map);
        check(result);
    }
    ~Encoder() {
        if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void check(int result) const {
        if (result == GIF_ERROR) fail(gif_->Error);
    }
    [[noreturn]] static void fail(int error) {
        if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
        const char* text = GifErrorString(error);
        throw PictureError(std::string("cannot write the GIF: ") + (text != nullptr ? text : std::to_string(error)));
    }

    // A looping animation: the application extension browsers look for.
    void loop_for_ever() {
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
        const unsigned char times[3] = {1, 0, 0};  // 0: for ever
        check(EGifPutExtensionBlock(gif_, 3, times));
        check(EGifPutExtensionTrailer(gif_));
    }

    // Applies to the next picture written, so it is called just before it. A negative
    // `transparent` becomes giflib's mark for none.
    void control(int disposal, int delay, int transparent) {
        GraphicsControlBlock gcb{disposal, false, delay, transparent < 0 ? NO_TRANSPARENT_COLOR : transparent};
        GifByteType block[4];
        const std::size_t length = EGifGCBToExtension(&gcb, block);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block));
    }

    void picture(int width, int height, const std::uint8_t* pixels) {
        check(EGifPutImageDesc(gif_, 0, 0, width, height, false, nullptr));
        for (int y = 0; y < height; ++y) {
            // giflib takes the row as not const, and only reads it
            check(EGifPutLine(gif_, const_cast<GifPixelType*>(pixels + std::size_t(y) * width), width));
        }
    }

    std::vector<std::uint8_t> finish() {
        int error = 0;
        // Closing writes the file's last byte, so the bytes are whole only after it. gif_ is
        // cleared before the error is looked at, which keeps the destructor from closing it again.
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (result == GIF_ERROR) fail(error);
        return std::move(out_);
    }

private:
    std::vector<std::uint8_t> out_;
    GifFileType* gif_ = nullptr;
};
}  // namespace

std::vector<std::uint8_t> gif_file(int width, int height, const std::uint8_t* pixels, const std::uint8_t* palette,
                                   int transparent) {
    Encoder e(width, height, palette, transparent >= 0);
    if (transparent >= 0) e.control(DISPOSAL_UNSPECIFIED, 0, transparent);
    e.picture(width, height, pixels);
    return e.finish();
}

std::vector<std::uint8_t> animated_gif(int width, int height, const std::vector<GifFrame>& frames,
                                       const std::uint8_t* palette, int transparent) {
    Encoder e(width, height, palette, true);
    e.loop_for_ever();
    for (const GifFrame& f : frames) {
        // A transparent pixel would let the frame before show through, so the canvas is cleared;
        // without one every pixel is overwritten and the canvas can stay.
        e.control(transparent >= 0 ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT, f.delay, transparent);
        e.picture(width, height, f.pixels);
    }
    return e.finish();
}
