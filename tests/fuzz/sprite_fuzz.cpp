// Each input is a sprite file for load_sprite, loaded into a slot that already holds
// a sprite. The slot then holds exactly what the file says, or what it held before.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/sprite_slots.h"
#include "fuzz_support.h"

namespace {
constexpr int SLOT = 2;
const std::uint8_t EARLIER[] = {3, 0, 1, 0, 7, 8, 9};  // a 3 x 1 sprite
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    attach_quiet_host();
    static const InputFile earlier("earlier.spr");
    static const InputFile file("input.spr");
    static const char* const earlier_name = earlier.write(EARLIER, sizeof EARLIER);

    load_sprite(earlier_name, SLOT);
    const std::uint8_t* earlier_block = sprites[SLOT].pixels;
    load_sprite(file.write(data, size), SLOT);

    std::uint8_t size_bytes[4] = {};
    std::memcpy(size_bytes, data, size < 4 ? size : 4);
    const std::uint32_t width = size_bytes[0] | size_bytes[1] << 8;
    const std::uint32_t height = size_bytes[2] | size_bytes[3] << 8;
    const std::uint32_t bytes = width * height;
    const Sprite& s = sprites[SLOT];
    if (bytes > 64000) {
        if (s.width != 3 || s.height != 1 || s.pixels != earlier_block) std::abort();
    } else {
        if (s.width != static_cast<std::int16_t>(width) || s.height != static_cast<std::int16_t>(height)) std::abort();
        if ((bytes == 0) != (s.pixels == nullptr)) std::abort();
        for (std::uint32_t i = 0; i < bytes; ++i) {
            const std::uint8_t want = 4 + i < size ? data[4 + i] : 0;
            if (s.pixels[i] != want) std::abort();
        }
    }
    release_sprites(sprites);
    return 0;
}
