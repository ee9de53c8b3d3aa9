// Counts as people read them in a line of text: 3412 as "3,412".
#pragma once

#include <cstddef>
#include <string>

inline std::string with_digit_groups(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return out;
}
