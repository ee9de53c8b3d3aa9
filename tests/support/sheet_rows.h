// Small indexed sheets written as rows of characters, for the cutter's tests: '.' is
// 0, '1'..'9' are 1 to 9 and 'A'..'Z' count on from 10.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_binary.h"

using SheetRows = std::vector<std::string>;

// The sheet every frame of the hand-written atlas data in tests/fixtures/slice lies
// on: "hero" the 3x2 at the top left; "walk/0" the 3x3 of letters A to I, trimmed
// from a 5x4 sprite; "turned" the 2x3 of J to O, a 3x2 sprite stored turned; "both"
// P to S, turned and trimmed.
inline const SheetRows SLICE_SHEET = {
    "123.ABC.....",
    "456.DEF.JK..",
    "....GHI.LM..",
    "........NO..",
    "..PQ........",
    "..RS........",
};

std::vector<std::uint8_t> pixels_of(const SheetRows& rows);
// A palette of 256 entries, different for each seed.
std::vector<std::uint8_t> palette_of(int seed);
// The rows as a PCX with palette_of(3).
void write_sheet(const ScratchDir& dir, const std::string& name, const SheetRows& rows);
// The pixels of a box of the sheet, 0 off it.
std::vector<std::uint8_t> box_of(const SheetRows& rows, int x, int y, int w, int h);
