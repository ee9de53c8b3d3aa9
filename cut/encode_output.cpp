/*
 * Turns a Picture into the bytes of an output file, in a format chosen by the path's ending alone.
 * The check and the encoder both go through output_kind, so an unknown ending fails alike in
 * either. The check needs only sizes and whether there is a palette, so it can run before any
 * pixels exist.
 */
#include "cut/encode_output.h"

#include <algorithm>
#include <cctype>

#include "formats/pcx_writer.h"
#include "cut/failure.h"
#include "formats/pictures/bmp_write.h"
#include "formats/pictures/gif_write.h"
#include "formats/png/png_write.h"
#include "formats/sprite.h"

std::string ending_of(const std::string& path) {
    // as std::filesystem's extension(), without splitting the whole path for it
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const std::string file = path.substr(start);
    std::string ending;
    // The dot must come after the name's first character: in "out/.png" both start and dot are 4,
    // so there is no ending. The name ".." passes that test and needs its own.
    if (dot != std::string::npos && dot > start && file != "..") ending = path.substr(dot);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be.
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    return ending;
}

OutputKind output_kind(const std::string& path) {
    const std::string ending = ending_of(path);
    if (ending == ".spr") return OutputKind::sprite;
    if (ending == ".png") return OutputKind::png;
    if (ending == ".pcx") return OutputKind::pcx;
    if (ending == ".bmp") return OutputKind::bmp;
    if (ending == ".gif") return OutputKind::gif;
    if (ending == ".raw") return OutputKind::raw;
    throw Failure(path, "the output's name must end in .spr, .png, .pcx, .bmp, .gif or .raw", EXIT_USAGE);
}

void check_encodable(const std::string& path, int width, int height, bool has_palette, std::int16_t sprite_w,
                     std::int16_t sprite_h) {
    const OutputKind kind = output_kind(path);
    // Neither format carries colours, so a missing palette does not stop them.
    if (kind == OutputKind::sprite || kind == OutputKind::raw) return;
    if (width < 1 || height < 1) {
        throw Failure(path, "no pixels to write (" + std::to_string(sprite_w) + "x" + std::to_string(sprite_h) +
                                "); only a .spr holds an empty box");
    }
    if (!has_palette) throw Failure(path, "the input has no palette (a sprite file); give --palette FILE");
}

Bytes encode_picture(const std::string& path, const Picture& picture, const EncodeOptions& options,
                     std::int16_t sprite_w, std::int16_t sprite_h) {
    const OutputKind kind = output_kind(path);
    if (kind == OutputKind::sprite) {
        // The size goes first, from sprite_w and sprite_h rather than the picture's own width and
        // height; the pixel indices follow unchanged.
        Bytes out(SPRITE_SIZE_BYTES);
        put_sprite_size(sprite_w, sprite_h, out.data());
        out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
        return out;
    }
    if (kind == OutputKind::raw) return picture.pixels;
    check_encodable(path, picture.width, picture.height, picture.has_palette, sprite_w, sprite_h);
    const std::uint8_t* pixels = picture.pixels.data();
    const std::uint8_t* palette = picture.palette.rgb.data();
    // Only PNG and GIF are given the transparent index.
    switch (kind) {
    case OutputKind::png: return indexed_png(picture.width, picture.height, pixels, palette, options.transparent);
    case OutputKind::bmp: return bmp_file(picture.width, picture.height, pixels, palette);
    case OutputKind::gif: return gif_file(picture.width, picture.height, pixels, palette, options.transparent);
    // PCX leaves the switch here, as would any new kind added without a case of its own.
    default: break;
    }
    return art::pcx_file(picture.width, picture.height, pixels, palette);
}

// Relies on both sides being at most 32767: a width of 40000 would be stored as -25536.
Bytes encode_picture(const std::string& path, const Picture& picture, const EncodeOptions& options) {
    // no picture is wider or taller than a sprite's 16-bit size can hold
    return encode_picture(path, picture, options, static_cast<std::int16_t>(picture.width),
                          static_cast<std::int16_t>(picture.height));
}
