/*
 * Turns file events, missing title files and screenshot results into one-line texts for the user.
 * The functions build their strings from their arguments alone and keep no state. Folders are
 * worked out by text, without asking the file system.
 */
#include "platform/host_support/file_notices.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "formats/number_text.h"
#include "formats/sprite.h"

namespace {
// The folder of `path`, absolute, where `folder` is the current one.
std::string folder_of(std::string_view path, const std::string& folder) {
    // Dots fold away by text, links unfollowed: `sub/../a.spr` in `/data` gives `/data`.
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(folder) / p;
    return p.lexically_normal().parent_path().string();
}

// A sprite's size from its header, when the bytes hold exactly that many pixels.
std::string sprite_size(const std::uint8_t* content, std::size_t bytes) {
    // The length check comes first, since the header is read through a bare pointer.
    if (content == nullptr || bytes < SPRITE_SIZE_BYTES) return {};
    const SpriteSize size = read_sprite_size(content);
    const std::uint64_t pixels = sprite_pixel_bytes(size);
    // One byte too few or too many leaves the size out, and the notice gives the byte count alone.
    if (pixels == 0 || SPRITE_SIZE_BYTES + pixels != bytes) return {};
    return std::to_string(size.width) + "x" + std::to_string(size.height) + ", ";
}

}  // namespace

std::string file_event_notice(const FileEvent& e, const std::string& folder) {
    const std::string name(e.name);
    switch (e.kind) {
        case FileEvent::Kind::opened: {
            const std::string where = folder_of(e.path, folder);
            // `folder` is compared as it stands, not normalised; the second form covers systems
            // whose preferred separator differs.
            const bool here = where == folder || where == std::filesystem::path(folder).make_preferred().string();
            return "opened " + name + (here ? "" : " from " + where);
        }
        case FileEvent::Kind::not_opened:
            // Tested before `error`, whose EINVAL text would hide the real reason.
            if (e.colours > 0) {
                return name + " has " + with_digit_groups(e.colours) + " colours; KELMOSA shows up to 256: see kelmosa-cut remap";
            }
            return "cannot open " + name + ": " + std::strerror(e.error);
        case FileEvent::Kind::saved:
            return "saved " + name + " (" + sprite_size(e.content, e.bytes) + std::to_string(e.bytes) +
                   " bytes) in " + folder_of(e.path, folder);
        case FileEvent::Kind::not_saved:
            return "cannot save " + name + ": " + std::strerror(e.error);
    }
    return {};
}

std::string missing_title_notice(const std::vector<std::string>& names, std::string_view searched) {
    if (names.empty()) return {};
    std::string line = "title files missing in " + std::string(searched) + ":";
    // Names a and b end the line as ": a, b".
    for (std::size_t i = 0; i < names.size(); ++i) line += (i == 0 ? " " : ", ") + names[i];
    return line;
}

std::string shot_notice(const std::string& path, bool saved, int error) {
    // An empty path is free_shot_name's sign that every number is taken; `saved` and `error` then
    // go unread.
    if (path.empty()) return "no free kelmosa-NNN.png name left for a screenshot";
    if (!saved) return "cannot save the screenshot " + path + ": " + std::strerror(error);
    return "screenshot saved as " + path;
}
