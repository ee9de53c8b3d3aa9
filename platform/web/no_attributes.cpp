// The browser build's C library lacks fallocate and the extended-attribute calls that
// the careful file replace makes. Its in-memory folder keeps no attributes and
// reserves nothing ahead, so each call says it is not supported, exactly as a Linux
// file system without them does: the replace then writes the tail to reserve room,
// and finds no attributes to copy.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace {
int unsupported() {
    errno = EOPNOTSUPP;
    return -1;
}
}  // namespace

extern "C" {
int fallocate(int, int, off_t, off_t) { return unsupported(); }
ssize_t fgetxattr(int, const char*, void*, std::size_t) { return unsupported(); }
int fsetxattr(int, const char*, const void*, std::size_t, int) { return unsupported(); }
int fremovexattr(int, const char*) { return unsupported(); }
ssize_t lgetxattr(const char*, const char*, void*, std::size_t) { return unsupported(); }
ssize_t llistxattr(const char*, char*, std::size_t) { return unsupported(); }
}
