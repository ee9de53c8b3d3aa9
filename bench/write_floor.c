/* The floor under kelmosa-cut's batch writes: the same bytes to the same names with
 * open, write and close alone, no temporary, no rename, no sync. The bytes come from
 * a pack file of records, each a 4-byte name length, the name, a 4-byte size and the
 * bytes (lengths little-endian), read whole before the first file is written.
 *
 *   write_floor PACK
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: write_floor PACK\n", stderr);
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) {
        perror(argv[1]);
        return 1;
    }
    unsigned char* pack = malloc((size_t)st.st_size + 1);
    size_t got = 0;
    while (pack != NULL && got < (size_t)st.st_size) {
        ssize_t n = read(in, pack + got, (size_t)st.st_size - got);
        if (n <= 0) break;
        got += (size_t)n;
    }
    close(in);
    if (pack == NULL || got != (size_t)st.st_size) {
        fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    char name[4096];
    for (size_t at = 0; at < got;) {
        if (got - at < 4) goto bad;
        uint32_t name_length = le32(pack + at);
        if (name_length == 0 || name_length >= sizeof name || got - at - 4 < (size_t)name_length + 4) goto bad;
        memcpy(name, pack + at + 4, name_length);
        name[name_length] = '\0';
        at += 4 + name_length;
        uint32_t size = le32(pack + at);
        at += 4;
        if (got - at < size) goto bad;
        int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || write(out, pack + at, size) != (ssize_t)size || close(out) != 0) {
            perror(name);
            return 1;
        }
        at += size;
    }
    free(pack);
    return 0;
bad:
    fprintf(stderr, "%s: not a pack of files\n", argv[1]);
    return 1;
}
