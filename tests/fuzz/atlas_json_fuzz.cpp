// Each input is a file of atlas data for kelmosa-cut: read as JSON, written back
// and read again, the second reading must be the first; then read as atlas data,
// which refuses it with a Failure or gives frames whose every field is in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cut/atlas_read.h"
#include "cut/failure.h"
#include "cut/json_read.h"
#include "cut/json_text.h"

namespace {
// Recurses through arrays and objects, so the text nests as deeply as the value does.
std::string written(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::null: return "null";
        case JsonValue::Kind::boolean: return v.boolean() ? "true" : "false";
        case JsonValue::Kind::number: {
            char text[40];
            // Seventeen significant digits bring a finite double back exactly: 0.1 is written as
            // 0.10000000000000001 and reads as the same number.
            std::snprintf(text, sizeof text, "%.17g", v.number());
            return text;
        }
        case JsonValue::Kind::string: return json_string(v.text());
        case JsonValue::Kind::array: {
            std::string out = "[";
            // The opening bracket alone has size 1, so the first item gets no comma: "[", then
            // "[1", then "[1,2".
            for (const JsonValue& item : v.items()) out += (out.size() > 1 ? "," : "") + written(item);
            return out + "]";
        }
        case JsonValue::Kind::object: {
            std::string out = "{";
            for (const auto& [key, item] : v.members()) out += (out.size() > 1 ? "," : "") + json_string(key) + ":" + written(item);
            return out + "}";
        }
    }
    return "";
}

// Compares every accessor whatever the kind is, so a value must also answer alike for the kinds it
// does not hold.
bool same(const JsonValue& a, const JsonValue& b) {
    if (a.kind() != b.kind() || a.boolean() != b.boolean() || a.number() != b.number() || a.text() != b.text()) return false;
    // Equal sizes are settled first, because the loops below index both values by the count of the
    // first.
    if (a.items().size() != b.items().size() || a.members().size() != b.members().size()) return false;
    for (std::size_t k = 0; k < a.items().size(); ++k) {
        if (!same(a.items()[k], b.items()[k])) return false;
    }
    // Members are matched by position, so the same keys in another order count as a difference.
    for (std::size_t k = 0; k < a.members().size(); ++k) {
        if (a.members()[k].key != b.members()[k].key || !same(a.members()[k].value, b.members()[k].value)) return false;
    }
    return true;
}
}  // namespace

// A broken rule ends in abort, which the fuzzer reports as a crash. The two readings are
// independent: input refused as JSON still goes to read_atlas.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const JsonValue first = read_json(text);
        const JsonValue second = read_json(written(first));
        if (!same(first, second)) std::abort();
    } catch (const JsonError& e) {
        // Even a refusal is checked: it must give a position counted from 1 and a reason.
        if (e.line < 1 || e.column < 1 || e.reason.empty()) std::abort();
    }
    try {
        const AtlasIn atlas = read_atlas("input", Bytes(data, data + size));
        for (const FrameIn& f : atlas.frames) {
            if (f.x < 0 || f.y < 0 || f.w < 0 || f.h < 0) std::abort();
            // The frame must lie inside its source picture: with source_x 3 and w 5, source_w must
            // be at least 8.
            if (f.source_x < 0 || f.source_y < 0 || f.source_x + f.w > f.source_w || f.source_y + f.h > f.source_h) {
                std::abort();
            }
        }
        for (const SliceIn& s : atlas.slices) {
            for (const SliceKeyIn& k : s.keys) {
                // Must come before the lookup below, which uses this index unchecked.
                if (k.frame < 0 || static_cast<std::size_t>(k.frame) >= atlas.frames.size()) std::abort();
                const FrameIn& f = atlas.frames[static_cast<std::size_t>(k.frame)];
                // Unlike a frame, a key may not be empty, and it is bounded by the frame's source
                // size, not by its w and h.
                if (k.x < 0 || k.y < 0 || k.w < 1 || k.h < 1 || k.x + k.w > f.source_w || k.y + k.h > f.source_h) std::abort();
            }
        }
    } catch (const Failure&) {
    }
    return 0;
}
