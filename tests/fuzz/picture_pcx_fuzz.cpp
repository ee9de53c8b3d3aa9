// Each input is a file the program opens: the machine hands it over as it is, as
// the PCX of the picture it holds, or not at all for a picture of more colours than
// 256. Whatever the bytes, one of the three, the same each time, and a PCX made is
// whole: its header, its lines and the 769 bytes of its palette behind them.
#include <cstdint>
#include <cstdlib>

#include "platform/files/picture_as_pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PictureAsPcx first = picture_as_pcx(data, size);
    const PictureAsPcx again = picture_as_pcx(data, size);
    if (first.outcome != again.outcome || first.pcx != again.pcx || first.colours != again.colours) std::abort();
    switch (first.outcome) {
    case PictureAsPcx::Outcome::unchanged:
        if (!first.pcx.empty()) std::abort();
        break;
    case PictureAsPcx::Outcome::converted:
        if (first.pcx.size() < 128 + 769 || first.pcx[0] != 0x0A || first.pcx[first.pcx.size() - 769] != 0x0C) {
            std::abort();
        }
        if (!has_picture_signature(data, size)) std::abort();
        break;
    case PictureAsPcx::Outcome::too_many_colours:
        if (first.colours <= 256 || !first.pcx.empty()) std::abort();
        break;
    }
    return 0;
}
