/*
 * Finds the first offset where two byte spans differ and turns it into a readable test failure.
 * The search covers only the length both share; the offset then picks the 16-byte line that is
 * dumped from each side.
 */
#include "support/bytes_match.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
std::string dump_line(const char* label, std::span<const std::uint8_t> bytes, std::size_t at) {
    // Rounds down to a multiple of 16: offset 43 (2Bh) gives a line starting at 32 (20h).
    const std::size_t start = at & ~std::size_t{15};
    char cell[24];
    std::snprintf(cell, sizeof cell, "%06zx:", start);
    std::string out = std::string("\n  ") + label + cell;
    // When one side is a prefix of the other, `at` equals its size, so its line ends early and
    // shows no bracketed byte.
    for (std::size_t i = start; i < start + 16 && i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, i == at ? " [%02X]" : " %02X", bytes[i]);
        out += cell;
    }
    return out;
}
}  // namespace

::testing::AssertionResult bytes_match(std::span<const std::uint8_t> got, std::span<const std::uint8_t> want,
                                       int row_width) {
    const std::size_t common = std::min(got.size(), want.size());
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(common), want.begin()).first -
        got.begin());
    if (at == common && got.size() == want.size()) return ::testing::AssertionSuccess();
    std::string text = "first difference at byte " + std::to_string(at);
    if (row_width > 0) {
        text += " (column " + std::to_string(at % row_width) + ", row " + std::to_string(at / row_width) + ")";
    }
    if (got.size() != want.size()) {
        text += "; sizes " + std::to_string(got.size()) + " got, " + std::to_string(want.size()) + " wanted";
    }
    return ::testing::AssertionFailure() << text << dump_line("got  ", got, at) << dump_line("want ", want, at);
}
