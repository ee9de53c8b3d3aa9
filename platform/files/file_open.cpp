#include "platform/files/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int open_for_reading(const char* name) {
    // O_NONBLOCK: a FIFO with no writer, or a device, must not hold the program up
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) return fd;
    const int error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    close(fd);
    errno = error;
    return -1;
}
