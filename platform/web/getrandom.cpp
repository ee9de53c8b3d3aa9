// The browser build's C library has getentropy but not getrandom, which the careful
// file replace asks for its temporary names. In a browser or Node, getentropy reads
// the crypto API's random values, which are always ready, so no flag changes it.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, std::size_t length, unsigned /*flags*/) {
    constexpr std::size_t MOST = 256;  // getentropy's limit
    if (length > MOST) length = MOST;
    if (getentropy(buffer, length) != 0) return -1;
    return static_cast<ssize_t>(length);
}
