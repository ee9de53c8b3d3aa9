// Small indexed sheets written as rows of characters, for the cutter's tests: '.' is
// 0, '1'..'9' are 1 to 9 and 'A'..'Z' count on from 10.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_binary.h"

using SheetRows = std::vector<std::string>;

std::vector<std::uint8_t> pixels_of(const SheetRows& rows);
// A palette of 256 entries, different for each seed.
std::vector<std::uint8_t> palette_of(int seed);
// The rows as a PCX with palette_of(3).
void write_sheet(const ScratchDir& dir, const std::string& name, const SheetRows& rows);
// The pixels of a box of the sheet, 0 off it.
std::vector<std::uint8_t> box_of(const SheetRows& rows, int x, int y, int w, int h);
