// A strict JSON reader (RFC 8259) for the data files the cutter takes in: nothing
// past the standard is accepted (no comments, no trailing commas, no NaN), a key
// may appear once in an object, and strings must be well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct JsonMember;

// A value held in the least room: a file of 65,536 frames makes some 1.5 million.
class JsonValue {
public:
    enum class Kind { null, boolean, number, string, array, object };
    using Items = std::vector<JsonValue>;
    using Members = std::vector<JsonMember>;  // in the file's order

    JsonValue() = default;
    explicit JsonValue(bool b);
    explicit JsonValue(double n);
    explicit JsonValue(std::string s);
    explicit JsonValue(Items items);
    explicit JsonValue(Members members);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // Each is its kind's value, or nothing (false, 0, "", none) for another kind.
    bool boolean() const;
    double number() const;
    const std::string& text() const;
    const Items& items() const;
    const Members& members() const;
    // The member of an object, or nullptr.
    const JsonValue* find(std::string_view key) const;

private:
    std::variant<std::monostate, bool, double, std::string, Items, Members> value_;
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
