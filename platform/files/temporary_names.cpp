#include "platform/files/temporary_names.h"

#include <cstdio>
#include <cstring>

namespace {
const char TEMPORARY_MARK[] = ".kelmosa-";
constexpr std::size_t NOISE_LENGTH = 6;
const char NOISE_ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// bytes: every Linux file system takes as many, and a name of as many bytes in
// UTF-8 is never more UTF-16 units than NTFS takes
constexpr std::size_t LONGEST_NAME = 255;
}  // namespace

std::string temporary_noise(std::uint64_t& state) {
    state ^= state >> 12;  // xorshift64*
    state ^= state << 25;
    state ^= state >> 27;
    std::uint64_t bits = state * 0x2545F4914F6CDD1Du;
    std::string out;
    for (std::size_t i = 0; i < NOISE_LENGTH; ++i, bits /= sizeof NOISE_ALPHABET - 1) {
        out += NOISE_ALPHABET[bits % (sizeof NOISE_ALPHABET - 1)];
    }
    return out;
}

std::string stem_of_temporary(const char* entry) {
    const std::size_t length = std::strlen(entry);
    const std::size_t mark = sizeof TEMPORARY_MARK - 1;
    if (entry[0] != '.' || length < 1 + mark + NOISE_LENGTH) return {};
    if (std::strncmp(entry + length - NOISE_LENGTH - mark, TEMPORARY_MARK, mark) != 0) return {};
    for (std::size_t i = length - NOISE_LENGTH; i < length; ++i) {
        if (std::strchr(NOISE_ALPHABET, entry[i]) == nullptr) return {};
    }
    return std::string(entry, length - NOISE_LENGTH);
}

std::string temporary_stem(const std::string& base) {
    const std::size_t mark = sizeof TEMPORARY_MARK - 1;
    if (1 + base.size() + mark + NOISE_LENGTH <= LONGEST_NAME) return "." + base + TEMPORARY_MARK;
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : base) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211u;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // ".", the kept start, "~", the hash, the mark and the noise
    std::size_t keep = LONGEST_NAME - 1 - 1 - 16 - mark - NOISE_LENGTH;
    while (keep > 0 && (static_cast<std::uint8_t>(base[keep]) & 0xC0) == 0x80) --keep;  // whole UTF-8 characters
    return "." + base.substr(0, keep) + "~" + hex + TEMPORARY_MARK;
}
