// Windows' C library turns "\n" into "\r\n" on the standard streams unless told
// otherwise: set before main, so that both programs write to them, and read from
// them, byte for byte what they do on Linux.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {
const bool binary_streams = [] {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();
}  // namespace
