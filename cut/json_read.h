// A strict JSON reader (RFC 8259) for the data files the cutter takes in: nothing
// past the standard is accepted (no comments, no trailing commas, no NaN), a key
// may appear once in an object, and strings must be well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's, as UTF-8
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in the file's order

    // The member of an object, or nullptr.
    const JsonValue* find(std::string_view key) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Nested arrays and objects past this are refused, so a hostile file cannot exhaust
// the stack.
constexpr int JSON_DEEPEST = 64;

struct JsonError {
    int line = 1, column = 1;  // where reading stopped, counted from 1 (columns in bytes)
    std::string reason;
};

// Throws a JsonError for anything that is not one whole JSON value, optionally
// after a UTF-8 byte-order mark and surrounded by white space.
JsonValue read_json(std::string_view text);
