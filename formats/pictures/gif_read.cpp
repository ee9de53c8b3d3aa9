#include "formats/pictures/gif_read.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/pictures/picture_bounds.h"

namespace {
// A code of 12 bits gives at most 4096 pixels: no frame is more than this many
// times its file.
constexpr std::uint64_t MOST_LZW = 4096;

struct Memory {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

int read_memory(GifFileType* gif, GifByteType* to, int length) {
    auto* m = static_cast<Memory*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)), m->size - m->at);
    if (n == 0) return 0;  // an empty file has no bytes to point at
    std::memcpy(to, m->data + m->at, n);
    m->at += n;
    return static_cast<int>(n);
}

std::string why(int code) {
    if (code == D_GIF_ERR_READ_FAILED) return "not a readable GIF: the file ends early";
    const char* text = GifErrorString(code);
    return std::string("not a readable GIF: ") + (text != nullptr ? text : "error " + std::to_string(code));
}

struct Decoder {
    Memory memory;
    GifFileType* gif = nullptr;
    Decoder(const std::uint8_t* data, std::size_t size) : memory{data, size, 0} {
        int error = 0;
        gif = DGifOpen(&memory, read_memory, &error);
        if (gif == nullptr) {
            if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
            throw PictureError(why(error));
        }
    }
    ~Decoder() {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
    void check(int result) const {
        if (result == GIF_ERROR) {
            if (gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
            throw PictureError(why(gif->Error));
        }
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// The row of the k-th line of an interlaced frame: every 8th from 0, every 8th from
// 4, every 4th from 2, then every 2nd from 1.
int interlaced_row(int k, int height) {
    const int first = (height + 7) / 8;
    if (k < first) return k * 8;
    k -= first;
    const int second = (height + 3) / 8;
    if (k < second) return 4 + k * 8;
    k -= second;
    const int third = (height + 1) / 4;
    if (k < third) return 2 + k * 4;
    return 1 + (k - third) * 2;
}

// Whether a frame's table is the palette taken from the first frame (giflib frees
// each frame's own table at the next).
bool same_table(const ColorMapObject* map, bool had_table, const Palette& palette) {
    if (map == nullptr || !had_table) return map == nullptr && !had_table;
    if (map->ColorCount != palette.entries) return false;
    for (int i = 0; i < map->ColorCount; ++i) {
        const std::uint8_t* c = palette.rgb.data() + i * 3;
        if (map->Colors[i].Red != c[0] || map->Colors[i].Green != c[1] || map->Colors[i].Blue != c[2]) return false;
    }
    return true;
}

void skip_frame_data(const Decoder& d) {
    int code_size = 0;
    GifByteType* block = nullptr;
    d.check(DGifGetCode(d.gif, &code_size, &block));
    while (block != nullptr) d.check(DGifGetCodeNext(d.gif, &block));
}
}  // namespace

bool gif_readable() { return true; }

IndexedPicture read_gif(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts) {
    facts.kind = size >= 6 ? std::string(reinterpret_cast<const char*>(data), 6) : "GIF";
    const Decoder d(data, size);
    GifFileType* gif = d.gif;
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    facts.width = width;
    facts.height = height;
    check_picture_limits(width, height, options.limits);
    check_data_holds(width, height, size, MOST_LZW);
    if (width < 1 || height < 1) throw PictureError("its screen is " + std::to_string(width) + "x" + std::to_string(height));

    IndexedPicture p;
    std::vector<std::uint8_t> canvas, saved, row;
    std::vector<std::vector<std::uint8_t>> shown;  // every frame's canvas, for all_frames
    bool had_table = false;  // whether the first frame drawn had a colour table
    int fill = 0;
    int frame = 0;
    bool done = false;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            // many GIFs end without their trailer
            if (frame > 0 && d.memory.at == d.memory.size) {
                facts.guesses.push_back("no trailer: the file ends after frame " + std::to_string(frame - 1));
                break;
            }
            d.check(GIF_ERROR);
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            d.check(DGifGetExtension(gif, &code, &block));
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                DGifExtensionToGCB(block[0], block + 1, &control);
            }
            while (block != nullptr) d.check(DGifGetExtensionNext(gif, &block));
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        d.check(DGifGetImageDesc(gif));
        const GifImageDesc desc = gif->Image;
        const bool wanted = !done && (options.all_frames || frame <= options.frame);
        if (!wanted) {
            skip_frame_data(d);
            ++frame;
            control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            continue;
        }
        check_picture_limits(desc.Width, desc.Height, options.limits);
        check_data_holds(desc.Width, desc.Height, size, MOST_LZW);
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (canvas.empty()) {
            had_table = map != nullptr;
            if (map == nullptr) {
                facts.guesses.push_back("no colour table: a grey ramp of 256 as the palette");
                for (int i = 0; i < 256; ++i) p.palette.rgb[i * 3] = p.palette.rgb[i * 3 + 1] = p.palette.rgb[i * 3 + 2] = static_cast<std::uint8_t>(i);
                p.palette.entries = 256;
            } else {
                p.palette.entries = map->ColorCount;
                for (int i = 0; i < map->ColorCount; ++i) {
                    p.palette.rgb[i * 3] = map->Colors[i].Red;
                    p.palette.rgb[i * 3 + 1] = map->Colors[i].Green;
                    p.palette.rgb[i * 3 + 2] = map->Colors[i].Blue;
                }
            }
            facts.bits_per_pixel = map != nullptr ? map->BitsPerPixel : 8;
            facts.palette_entries = map != nullptr ? map->ColorCount : 0;
            // the canvas starts transparent where the first frame says what that is
            fill = control.TransparentColor >= 0 ? control.TransparentColor
                   : gif->SColorMap != nullptr    ? gif->SBackGroundColor
                                                  : 0;
            const int entries = map != nullptr ? map->ColorCount : 256;
            if (fill >= entries) {
                facts.guesses.push_back("the canvas's index " + std::to_string(fill) + " is past its palette of " +
                                        std::to_string(entries) + " colours: 0 taken");
                fill = 0;
            }
            if (control.TransparentColor < entries) p.transparent = control.TransparentColor;
            canvas.assign(std::size_t(width) * height, static_cast<std::uint8_t>(fill));
        } else if (!same_table(map, had_table, p.palette)) {
            throw PictureError("frame " + std::to_string(frame) + " has a colour table of its own; frames drawn over " +
                               "each other must share one palette");
        }
        // the frame's place on the canvas: what its disposal clears or puts back
        const int x0 = std::min(desc.Left, width), x1 = std::min(desc.Left + desc.Width, width);
        const int y0 = std::min(desc.Top, height), y1 = std::min(desc.Top + desc.Height, height);
        const auto each_row = [&](auto&& take) {
            for (int y = y0; y < y1; ++y) take(canvas.data() + std::size_t(y) * width + x0, std::size_t(y - y0) * (x1 - x0));
        };
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            saved.resize(std::size_t(x1 - x0) * (y1 - y0));
            each_row([&](std::uint8_t* at, std::size_t k) { std::copy_n(at, x1 - x0, saved.data() + k); });
        }
        const int entries = map != nullptr ? map->ColorCount : 256;
        row.resize(std::size_t(std::max(desc.Width, 0)));
        // a frame of no pixels still holds its (empty) data
        if (desc.Width == 0 || desc.Height == 0) skip_frame_data(d);
        for (int k = 0; k < desc.Height && desc.Width > 0; ++k) {
            d.check(DGifGetLine(gif, row.data(), desc.Width));
            const int y = desc.Interlace ? interlaced_row(k, desc.Height) : k;
            const int cy = desc.Top + y;
            for (int x = 0; x < desc.Width; ++x) {
                const int index = row[std::size_t(x)];
                if (index >= entries) {
                    throw index_past_palette(x, y, index, entries, " of frame " + std::to_string(frame));
                }
                const int cx = desc.Left + x;
                if (index == control.TransparentColor || cx >= width || cy >= height) continue;
                canvas[std::size_t(cy) * width + cx] = static_cast<std::uint8_t>(index);
            }
        }
        if (options.all_frames) {
            const std::int64_t side_by_side = std::int64_t(width) * std::int64_t(shown.size() + 1);
            try {
                check_picture_limits(side_by_side, height, options.limits);
            } catch (const PictureError&) {
                throw PictureError(std::to_string(shown.size() + 1) + " frames side by side make " +
                                   std::to_string(side_by_side) + "x" + std::to_string(height) + " pixels, more than the " +
                                   std::to_string(options.limits.largest_side) + " a side this reads");
            }
            shown.push_back(canvas);
        } else if (frame == options.frame) {
            p.pixels = canvas;
            done = true;
        }
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            each_row([&](std::uint8_t* at, std::size_t) { std::fill_n(at, x1 - x0, static_cast<std::uint8_t>(fill)); });
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            each_row([&](std::uint8_t* at, std::size_t k) { std::copy_n(saved.data() + k, x1 - x0, at); });
        }
        ++frame;
        control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    facts.frames = frame;
    if (frame == 0) throw PictureError("no picture in it: a GIF without frames");
    if (!options.all_frames && !done) {
        throw PictureError("it has " + std::to_string(frame) + (frame == 1 ? " frame" : " frames") + "; there is no frame " +
                           std::to_string(options.frame));
    }
    if (options.all_frames) {
        p.width = width * static_cast<int>(shown.size());
        p.height = height;
        p.pixels.resize(std::size_t(p.width) * height);
        for (std::size_t f = 0; f < shown.size(); ++f) {
            for (int y = 0; y < height; ++y) {
                std::memcpy(p.pixels.data() + std::size_t(y) * p.width + f * width, shown[f].data() + std::size_t(y) * width,
                            std::size_t(width));
            }
        }
        return p;
    }
    p.width = width;
    p.height = height;
    return p;
}
