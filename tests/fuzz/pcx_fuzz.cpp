// Each input is a PCX file for load_pcx. Besides surviving it, the reader has to
// decode it from memory to the same frame as the plain reference decoder does, and
// keep the header and palette it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/pcx_loader.h"
#include "formats/pcx.h"
#include "fuzz_support.h"
#include "pcx_reference.h"
#include "gfx/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    attach_quiet_host();
    static const InputFile file("input.pcx");
    const char* name = file.write(data, size);

    // Blocks of exactly one frame, so that a store past its end is caught.
    std::vector<std::uint8_t> from_file(FRAME_BYTES, 0xEE);
    std::vector<std::uint8_t> from_memory(FRAME_BYTES, 0xEE);
    load_pcx(name, from_file.data());
    decode_pcx(data, size, from_memory.data());
    if (from_file != from_memory) std::abort();
    if (from_memory != reference_decode(data, size)) std::abort();

    std::uint8_t header[128] = {};
    std::memcpy(header, data, size < 128 ? size : 128);
    if (std::memcmp(header, pcx_header, 128) != 0) std::abort();
    const std::uint8_t* colours = size >= 768 ? data + size - 768 : data;
    for (std::size_t i = 0; i < 768; ++i) {
        const std::uint8_t want = size >= 768 || i < size ? colours[i] >> 2 : 0;
        if (palette[i] != want) std::abort();
    }
    return 0;
}
