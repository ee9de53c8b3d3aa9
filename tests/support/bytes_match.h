// One byte comparison for every test: on a mismatch it names the first differing
// byte (and its column and row, for pictures) and dumps that line of 16 bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

// `row_width` > 0 reads the offsets as a picture of that width.
::testing::AssertionResult bytes_match(std::span<const std::uint8_t> got, std::span<const std::uint8_t> want,
                                       int row_width = 0);
