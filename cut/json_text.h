// The few fixed-field JSON texts the cutter writes, keys always in one order.
#pragma once

#include <string>
#include <vector>

// A JSON string, quoted and escaped.
std::string json_string(const std::string& text);

struct CutRecord {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool has_place = false;  // row and col, for grid and detect
    int row = 0, col = 0;
};

// {"source": ..., "sprites": [{"name", "x", "y", "w", "h"[, "row", "col"]}, ...]}
std::string cuts_json(const std::string& source, const std::vector<CutRecord>& cuts);
