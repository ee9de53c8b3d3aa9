/*
 * Plays a GIF's records onto a canvas of palette indices and returns one frame, or all of them
 * side by side. read_gif_with pulls records from the stream: an extension may set the control for
 * the next image, and an image is drawn, copied out if asked for, and then disposed of. The first
 * frame drawn fixes the palette and the canvas's starting index, and later drawn frames must bring
 * the same table. Frames after the wanted one are skipped but still counted.
 */
#include "formats/pictures/gif_read.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/pictures/gif_stream.h"
#include "formats/pictures/picture_bounds.h"

namespace {
// A code of 12 bits gives at most 4096 pixels: no frame is more than this many
// times its file.
constexpr std::uint64_t MOST_LZW = 4096;

// The row of the k-th line of an interlaced frame: every 8th from 0, every 8th from
// 4, every 4th from 2, then every 2nd from 1.
int interlaced_row(int k, int height) {
    // With 10 rows the passes hold 2, 1, 2 and 5 lines: rows 0 8, then 4, then 2 6, then 1 3 5 7
    // 9. So k = 5 has 2, 1 and 2 taken off and gives row 1.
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

// Whether a frame's table is the palette taken from the first frame.
bool same_table(const GifTable* map, bool had_table, const Palette& palette) {
    // Without a table on one side, the two match only if both lack one; the grey ramp put in the
    // palette is not compared.
    if (map == nullptr || !had_table) return map == nullptr && !had_table;
    return map->entries == palette.entries &&
           std::equal(map->rgb.begin(), map->rgb.begin() + map->entries * 3, palette.rgb.begin());
}
}  // namespace

IndexedPicture read_gif(const std::uint8_t* data, std::size_t size, const PictureReadOptions& options,
                        PictureFacts& facts) {
    return read_gif_with(open_gif_stream, data, size, options, facts);
}

IndexedPicture read_gif_with(GifOpener open, const std::uint8_t* data, std::size_t size,
                             const PictureReadOptions& options, PictureFacts& facts) {
    // The signature as it stands, such as GIF89a, taken before the stream is opened so the facts
    // have it even if opening throws.
    facts.kind = size >= 6 ? std::string(reinterpret_cast<const char*>(data), 6) : "GIF";
    const std::unique_ptr<GifStream> stream = open(data, size);
    GifStream& gif = *stream;
    const GifScreen& screen = gif.screen();
    const int width = screen.width;
    const int height = screen.height;
    facts.width = width;
    facts.height = height;
    // The screen is checked before the canvas takes memory for it.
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
    GifControl control;
    for (;;) {
        const GifStream::Record record = gif.record();
        if (record == GifStream::Record::unreadable) {
            // many GIFs end without their trailer
            if (frame > 0 && gif.all_read()) {
                facts.guesses.push_back("no trailer: the file ends after frame " + std::to_string(frame - 1));
                break;
            }
            gif.throw_unreadable();
        }
        if (record == GifStream::Record::end) break;
        if (record == GifStream::Record::extension) {
            // An extension that yields no control leaves the earlier one waiting for its image.
            if (const std::optional<GifControl> c = gif.extension()) control = *c;
            continue;
        }
        const GifImage desc = gif.image();
        // Frames before the wanted one are drawn too, since it may show what they left on the
        // canvas.
        const bool wanted = !done && (options.all_frames || frame <= options.frame);
        if (!wanted) {
            gif.skip_image();
            ++frame;
            // A control serves one image only, skipped or drawn.
            control = GifControl{};
            continue;
        }
        // A frame has a size of its own, which may be larger than the screen's.
        check_picture_limits(desc.width, desc.height, options.limits);
        check_data_holds(desc.width, desc.height, size, MOST_LZW);
        // The frame's own table goes before the screen's. The pointer into desc is good for this
        // turn of the loop only.
        const GifTable* map = desc.table ? &*desc.table : screen.table ? &*screen.table : nullptr;
        // Empty only until the first drawn frame, as the screen has at least one pixel.
        if (canvas.empty()) {
            had_table = map != nullptr;
            if (map == nullptr) {
                facts.guesses.push_back("no colour table: a grey ramp of 256 as the palette");
                for (int i = 0; i < 256; ++i) p.palette.rgb[i * 3] = p.palette.rgb[i * 3 + 1] = p.palette.rgb[i * 3 + 2] = static_cast<std::uint8_t>(i);
                p.palette.entries = 256;
            } else {
                p.palette.entries = map->entries;
                std::copy_n(map->rgb.begin(), map->entries * 3, p.palette.rgb.begin());
            }
            facts.bits_per_pixel = map != nullptr ? map->bits : 8;
            facts.palette_entries = map != nullptr ? map->entries : 0;
            // the canvas starts transparent where the first frame says what that is
            fill = control.transparent >= 0 ? control.transparent
                   : screen.table               ? screen.background
                                                : 0;
            const int entries = map != nullptr ? map->entries : 256;
            // With a table of 16 colours a background of 200 would put indices on the canvas that
            // the palette lacks.
            if (fill >= entries) {
                facts.guesses.push_back("the canvas's index " + std::to_string(fill) + " is past its palette of " +
                                        std::to_string(entries) + " colours: 0 taken");
                fill = 0;
            }
            if (control.transparent < entries) p.transparent = control.transparent;
            canvas.assign(std::size_t(width) * height, static_cast<std::uint8_t>(fill));
        } else if (!same_table(map, had_table, p.palette)) {
            // The canvas holds indices, not colours, so a second palette would change the colours
            // of what is already drawn.
            throw PictureError("frame " + std::to_string(frame) + " has a colour table of its own; frames drawn over " +
                               "each other must share one palette");
        }
        // the frame's place on the canvas: what its disposal clears or puts back
        const int x0 = std::min(desc.left, width), x1 = std::min(desc.left + desc.width, width);
        const int y0 = std::min(desc.top, height), y1 = std::min(desc.top + desc.height, height);
        // Hands over each canvas row of the clipped frame, with its offset in a buffer packed x1 -
        // x0 wide; saving and putting back both go through it, so their offsets agree.
        const auto each_row = [&](auto&& take) {
            for (int y = y0; y < y1; ++y) take(canvas.data() + std::size_t(y) * width + x0, std::size_t(y - y0) * (x1 - x0));
        };
        // Has to be saved before the drawing below changes it.
        if (control.disposal == GifControl::TO_PREVIOUS) {
            saved.resize(std::size_t(x1 - x0) * (y1 - y0));
            each_row([&](std::uint8_t* at, std::size_t k) { std::copy_n(at, x1 - x0, saved.data() + k); });
        }
        const int entries = map != nullptr ? map->entries : 256;
        row.resize(std::size_t(std::max(desc.width, 0)));
        // a frame of no pixels still holds its (empty) data
        if (desc.width == 0 || desc.height == 0) gif.skip_image();
        for (int k = 0; k < desc.height && desc.width > 0; ++k) {
            gif.line(row.data(), desc.width);
            // Lines come in the file's order; k counts them and y is the row each belongs to.
            const int y = desc.interlaced ? interlaced_row(k, desc.height) : k;
            const int cy = desc.top + y;
            for (int x = 0; x < desc.width; ++x) {
                const int index = row[std::size_t(x)];
                // Tested before the clipping below, so a bad index off the canvas is refused as
                // well.
                if (index >= entries) {
                    throw index_past_palette(x, y, index, entries, " of frame " + std::to_string(frame));
                }
                const int cx = desc.left + x;
                // A transparent pixel leaves what earlier frames drew, and parts beyond the screen
                // are dropped.
                if (index == control.transparent || cx >= width || cy >= height) continue;
                canvas[std::size_t(cy) * width + cx] = static_cast<std::uint8_t>(index);
            }
        }
        if (options.all_frames) {
            // Checked as each frame is added, so the strip is refused before its memory is taken,
            // and its width fits the int it is cast to at the end.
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
            // Copied before the disposal below, which would otherwise clear the frame just drawn.
            p.pixels = canvas;
            done = true;
        }
        if (control.disposal == GifControl::TO_BACKGROUND) {
            // Clears to the canvas's starting index, and only within the frame's own place.
            each_row([&](std::uint8_t* at, std::size_t) { std::fill_n(at, x1 - x0, static_cast<std::uint8_t>(fill)); });
        } else if (control.disposal == GifControl::TO_PREVIOUS) {
            each_row([&](std::uint8_t* at, std::size_t k) { std::copy_n(saved.data() + k, x1 - x0, at); });
        }
        ++frame;
        control = GifControl{};
    }
    facts.frames = frame;
    if (frame == 0) throw PictureError("no picture in it: a GIF without frames");
    // Comes after the loop because the number of frames is known only once the records run out.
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
                // Frame f starts f * width pixels into each row: at a width of 10, frame 2 starts
                // at column 20.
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
