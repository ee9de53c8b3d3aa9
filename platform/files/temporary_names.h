// The names a replacement's new file has while it is not complete: after the name it
// stands for, with a mark and six letters or digits of noise, so that a name left by
// a killed save can be told from a file of the user's.
#pragma once

#include <cstdint>
#include <string>

// The temporary names a replacement of `base` uses in its folder start with this:
// ".dog1.spr.kelmosa-" for dog1.spr, shortened with a hash where a name would pass
// 255 bytes. Six letters or digits follow.
std::string temporary_stem(const std::string& base);

// The stem of a temporary name, or "" when `entry` is not one.
std::string stem_of_temporary(const char* entry);

// The next six letters or digits from `state` (seeded once, odd). Not secret, only
// unlikely to clash: the callers retry on a clash.
std::string temporary_noise(std::uint64_t& state);
