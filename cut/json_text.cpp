/*
 * Builds JSON by appending to one string, so the order of the appends fixes the order of the keys.
 * Text goes through json_string for quotes and escapes, numbers through std::to_string.
 */
#include "cut/json_text.h"

#include <cstdio>

std::string json_string(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so the bytes of UTF-8 from 0x80 up do not count as negative and fall into the
    // control-character branch.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string cuts_json(const std::string& source, const std::vector<CutRecord>& cuts) {
    std::string out = "{\n  \"source\": " + json_string(source) + ",\n  \"sprites\": [";
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const CutRecord& c = cuts[k];
        out += k == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + json_string(c.name) + ", \"x\": " + std::to_string(c.x) +
               ", \"y\": " + std::to_string(c.y) + ", \"w\": " + std::to_string(c.w) +
               ", \"h\": " + std::to_string(c.h);
        if (c.has_place) out += ", \"row\": " + std::to_string(c.row) + ", \"col\": " + std::to_string(c.col);
        out += "}";
    }
    return out + (cuts.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
