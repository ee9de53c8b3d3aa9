/*
 * Parses a JSON text into a tree of JsonValue by recursive descent and gives typed access to the
 * result. A Reader's methods share one position, at_: value looks at the byte there and picks the
 * method for that kind, which starts on its first byte and leaves at_ just past its last. object
 * and array call value again, one level deeper. The first breach of the grammar ends the parse
 * with a JsonError placed at at_, so no partial tree gets out.
 */
#include "cut/json_read.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "cut/json_text.h"

namespace {
// The accessors return references, so the empty answer for a value of another kind needs an object
// that outlives the call.
const std::string NO_TEXT;
const JsonValue::Items NO_ITEMS;
const JsonValue::Members NO_MEMBERS;
}  // namespace

JsonValue::JsonValue(bool b) : value_(b) {}
JsonValue::JsonValue(double n) : value_(n) {}
JsonValue::JsonValue(std::string s) : value_(std::move(s)) {}
JsonValue::JsonValue(Items items) : value_(std::move(items)) {}
JsonValue::JsonValue(Members members) : value_(std::move(members)) {}

bool JsonValue::boolean() const {
    // Asking for the wrong kind is not an error: a number or string read as a boolean gives false,
    // and the accessors below answer 0 or empty in the same way.
    const bool* b = std::get_if<bool>(&value_);
    return b != nullptr && *b;
}

double JsonValue::number() const {
    const double* n = std::get_if<double>(&value_);
    return n != nullptr ? *n : 0;
}

const std::string& JsonValue::text() const {
    const std::string* t = std::get_if<std::string>(&value_);
    return t != nullptr ? *t : NO_TEXT;
}

const JsonValue::Items& JsonValue::items() const {
    const Items* i = std::get_if<Items>(&value_);
    return i != nullptr ? *i : NO_ITEMS;
}

const JsonValue::Members& JsonValue::members() const {
    const Members* m = std::get_if<Members>(&value_);
    return m != nullptr ? *m : NO_MEMBERS;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    // members() is empty for anything but an object, so find gives nullptr there too. The pointer
    // leads into this value and is good only while the value lives unchanged.
    for (const JsonMember& m : members()) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

namespace {
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    JsonValue whole() {
        // A UTF-8 byte order mark is stepped over, as it is not JSON white space and value would
        // refuse it.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
        skip_space();
        JsonValue v = value(0);
        skip_space();
        if (at_ != text_.size()) fail("more after the end of the JSON value");
        return v;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;

    [[noreturn]] void fail(const std::string& reason) const {
        JsonError e;
        e.reason = reason;
        // Line and column are counted only now, from the start up to at_, so parsing keeps no
        // tally. Columns count bytes, so a two-byte letter adds 2. A method that wants the error
        // elsewhere moves at_ before it calls fail.
        for (std::size_t k = 0; k < at_ && k < text_.size(); ++k) {
            if (text_[k] == '\n') {
                ++e.line;
                e.column = 1;
            } else {
                ++e.column;
            }
        }
        throw e;
    }

    bool more() const { return at_ < text_.size(); }
    // The '\0' past the end matches nothing the callers look for, which lets them compare without
    // a bounds test.
    char peek() const { return more() ? text_[at_] : '\0'; }

    void skip_space() {
        while (more() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }

    void expect(char c, const char* what) {
        if (peek() != c) fail(std::string("expected ") + what);
        ++at_;
    }

    void word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) fail("expected a value");
        at_ += w.size();
    }

    // depth counts the objects and arrays around this value. whole starts at 0, so in "[[1]]" the
    // inner array is at depth 2; the limit in object and array keeps a long run of '[' from
    // exhausting the stack.
    JsonValue value(int depth) {
        if (!more()) fail("expected a value, not the end of the file");
        switch (peek()) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"':
                return JsonValue(string());
            case 't':
                word("true");
                return JsonValue(true);
            case 'f':
                word("false");
                return JsonValue(false);
            case 'n':
                word("null");
                return JsonValue();
            default:
                // Any other byte goes to number, which reports "expected a value" when it finds no
                // digit.
                return JsonValue(number());
        }
    }

    JsonValue object(int depth) {
        if (depth > JSON_DEEPEST) fail("nested deeper than " + std::to_string(JSON_DEEPEST) + " levels");
        ++at_;
        skip_space();
        JsonValue::Members members;
        if (peek() == '}') {
            ++at_;
            return JsonValue(std::move(members));
        }
        std::unordered_set<std::string> keys;
        while (true) {
            skip_space();
            if (peek() != '"') fail("expected a key in double quotes");
            const std::size_t key_at = at_;
            std::string key = string();
            // insert copies the key, which is still needed below, and its second is false for a
            // repeat. Moving at_ back makes the error point at the repeated key and not past it.
            if (!keys.insert(key).second) {
                at_ = key_at;
                fail("the key " + json_string(key) + " a second time in one object");
            }
            skip_space();
            expect(':', "':' after a key");
            skip_space();
            JsonValue member = value(depth);
            members.push_back({std::move(key), std::move(member)});
            skip_space();
            if (peek() == ',') {
                // The next round insists on a quote, so a comma before the closing brace fails.
                ++at_;
                continue;
            }
            expect('}', "',' or '}' in an object");
            members.shrink_to_fit();
            return JsonValue(std::move(members));
        }
    }

    JsonValue array(int depth) {
        if (depth > JSON_DEEPEST) fail("nested deeper than " + std::to_string(JSON_DEEPEST) + " levels");
        ++at_;
        skip_space();
        JsonValue::Items items;
        if (peek() == ']') {
            ++at_;
            return JsonValue(std::move(items));
        }
        while (true) {
            skip_space();
            // After '[' or a comma a value must follow: in "[1,]" this call meets ']' and number
            // refuses it.
            items.push_back(value(depth));
            skip_space();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            expect(']', "',' or ']' in an array");
            items.shrink_to_fit();
            return JsonValue(std::move(items));
        }
    }

    // The grammar is checked here; from_chars only converts what it allows.
    double number() {
        const std::size_t start = at_;
        if (peek() == '-') ++at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (more() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        if (peek() == '0') {
            ++at_;
        } else if (digits() == 0) {
            at_ = start;
            fail("expected a value");
        }
        if (peek() == '.') {
            ++at_;
            if (digits() == 0) fail("expected a digit after the decimal point");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (digits() == 0) fail("expected a digit in the exponent");
        }
        // True only for a digit after a leading 0, as digits takes whole runs: "01" stops after
        // the 0 with the 1 still unread.
        if (more() && text_[at_] >= '0' && text_[at_] <= '9') fail("a number may not start with 0");
        double out = 0;
        const char* first = text_.data() + start;
        const auto [end, error] = std::from_chars(first, text_.data() + at_, out);
        // 1e400 is good grammar but too large for a double, so from_chars reports an error and at_
        // goes back to the number's start.
        if (error != std::errc() || end != text_.data() + at_ || !std::isfinite(out)) {
            at_ = start;
            fail("a number past the range of a double");
        }
        return out;
    }

    unsigned hex4() {
        unsigned n = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = peek();
            unsigned d = 0;
            if (c >= '0' && c <= '9') {
                d = unsigned(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = unsigned(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = unsigned(c - 'A' + 10);
            } else {
                fail("expected four hexadecimal digits after \\u");
            }
            // Each digit moves the earlier ones up by 4 bits: "00e9" gives 0, 0, 14 and then 14 *
            // 16 + 9 = 233.
            n = n * 16 + d;
            ++at_;
        }
        return n;
    }

    // The lead byte tells the length and each later byte carries 6 bits: 0xE9 becomes 0xC3 0xA9.
    // cp must not be a surrogate, which string rules out before calling.
    static void put_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // One UTF-8 sequence as the file holds it, checked: shortest form, no surrogates,
    // nothing past U+10FFFF.
    void copy_utf8(std::string& out) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text_[k]); };
        const unsigned char lead = byte(at_);
        int length = 0;
        unsigned cp = 0;
        // 0xC0 and 0xC1 could only begin an overlong form of ASCII, and leads past 0xF4 would go
        // beyond U+10FFFF, so neither is accepted.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07u;
        } else {
            fail("a byte that is not UTF-8 in a string");
        }
        // Must come before the loop, whose byte() reads without a bounds check.
        if (at_ + length > text_.size()) fail("a byte that is not UTF-8 in a string");
        for (int k = 1; k < length; ++k) {
            const unsigned char c = byte(at_ + k);
            if ((c & 0xC0) != 0x80) fail("a byte that is not UTF-8 in a string");
            cp = cp << 6 | (c & 0x3Fu);
        }
        // The smallest code point that needs each length, indexed by length: 0xE0 0x80 0x80
        // decodes to 0, below 0x800, so it is refused.
        const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            fail("a byte that is not UTF-8 in a string");
        }
        out.append(text_.substr(at_, length));
        at_ += length;
    }

    std::string string() {
        ++at_;  // the opening quote
        std::string out;
        while (true) {
            if (!more()) fail("a string without its closing quote");
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20) fail("a control character in a string (write it as \\u00XX)");
            if (c >= 0x80) {
                // copy_utf8 moves at_ past the sequence itself, so the step below must be skipped.
                copy_utf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            const char e = peek();
            ++at_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) fail("a lone low surrogate in a string");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (text_.substr(at_, 2) != "\\u") fail("a high surrogate without its low one");
                        at_ += 2;
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate without its low one");
                        // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                        // 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put_utf8(out, cp);
                    break;
                }
                default:
                    // Steps back onto the byte after the backslash, so the error points there; a
                    // text that ends at the backslash lands here too.
                    --at_;
                    fail("an unknown escape in a string");
            }
        }
    }
};
}  // namespace

// Reader only views text, but strings in the tree are copies, so text need not outlive this call.
JsonValue read_json(std::string_view text) { return Reader(text).whole(); }
