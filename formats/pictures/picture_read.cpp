/*
 * Tells a picture's format from its bytes and hands it to the reader for that format. Signatures
 * are tried first; the file's name counts only when none matches, and then only for TGA.
 * read_indexed_picture() goes by the format it is given and detects none itself.
 */
#include "formats/pictures/picture_read.h"

#include <cctype>
#include <cstring>
#include <string>

#include "formats/pictures/bmp_read.h"
#include "formats/pictures/gif_read.h"
#include "formats/pictures/ilbm_read.h"
#include "formats/pictures/png_read.h"
#include "formats/pictures/tga_read.h"

namespace {
bool starts(const std::uint8_t* data, std::size_t size, std::size_t at, const char* text) {
    const std::size_t n = std::strlen(text);
    // The length is tested first, so a file too short for the text is no match and is not read
    // past its end.
    return size >= at + n && std::memcmp(data + at, text, n) == 0;
}

bool ends_in(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    for (std::size_t k = 0; k < ending.size(); ++k) {
        const char c = name[name.size() - ending.size() + k];
        // Only the name's letters are lowered, so `ending` must be in lower case: "A.TGA" ends in
        // ".tga".
        if (std::tolower(static_cast<unsigned char>(c)) != ending[k]) return false;
    }
    return true;
}
}  // namespace

std::optional<PictureFormat> picture_format(const std::uint8_t* data, std::size_t size) {
    if (starts(data, size, 0, "\x89PNG\r\n\x1a\n")) return PictureFormat::png;
    if (starts(data, size, 0, "GIF87a") || starts(data, size, 0, "GIF89a")) return PictureFormat::gif;
    if (is_bmp(data, size)) return PictureFormat::bmp;
    if (is_ilbm(data, size)) return PictureFormat::ilbm;
    if (is_pbm(data, size)) return PictureFormat::pbm;
    return std::nullopt;
}

std::optional<PictureFormat> picture_format(const std::uint8_t* data, std::size_t size, std::string_view name) {
    if (const auto format = picture_format(data, size)) return format;
    // TGA has no signature at its start to go by, hence the name. A file named .tga that starts as
    // a PNG is still a PNG.
    if (ends_in(name, ".tga")) return PictureFormat::tga;
    return std::nullopt;
}

const char* picture_format_name(PictureFormat format) {
    switch (format) {
    case PictureFormat::png: return "PNG";
    case PictureFormat::gif: return "GIF";
    case PictureFormat::bmp: return "BMP";
    case PictureFormat::ilbm: return "ILBM";
    case PictureFormat::pbm: return "PBM";
    case PictureFormat::tga: return "TGA";
    }
    return "?";
}

IndexedPicture read_indexed_picture(PictureFormat format, const std::uint8_t* data, std::size_t size,
                                    const PictureReadOptions& options, PictureFacts* facts) {
    PictureFacts own;
    // The readers get a PictureFacts to fill even when the caller wants none, and it is reset so
    // that nothing stays from an earlier picture.
    PictureFacts& f = facts != nullptr ? *facts : own;
    f = PictureFacts{};
    f.format = format;
    f.kind = picture_format_name(format);
    switch (format) {
    case PictureFormat::png: return read_png(data, size, options, f);
    case PictureFormat::gif: return read_gif(data, size, options, f);
    case PictureFormat::bmp: return read_bmp(data, size, options, f);
    case PictureFormat::ilbm:
    // One reader serves both, and tells them apart by the FORM's own type.
    case PictureFormat::pbm: return read_ilbm(data, size, options, f);
    case PictureFormat::tga: break;
    }
    return read_tga(data, size, options, f);
}
