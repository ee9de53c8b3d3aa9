/*
 * Reads atlas JSON back into frames and slices, and stops at the first field that does not fit
 * with a Failure naming the file and the part at fault. read_atlas parses the bytes and picks the
 * form: a list under "sprites" goes to own_list_in, while "frames" goes through frame_in one entry
 * at a time. The meta part comes last, because slices_in checks each slice key against the size of
 * the frame it refers to. Field checks go through Fields, so the messages share one shape.
 */
#include "cut/atlas_read.h"

#include <cmath>

#include "cut/failure.h"
#include "cut/json_read.h"
#include "cut/json_text.h"

namespace {
using Kind = JsonValue::Kind;

// Reads the fields of one part of the file; `where` names that part in a failure.
class Fields {
public:
    Fields(const std::string& file, std::string where) : file_(file), where_(std::move(where)) {}

    // Never returns, and the checks below lean on that: they test a pointer for null, call this,
    // and use the pointer on the next line without an else.
    [[noreturn]] void fail(const std::string& reason) const {
        throw Failure(file_, where_.empty() ? reason : where_ + ": " + reason);
    }

    // Takes the result of a find as it is, null included, so a missing key and a key of the wrong
    // kind each get their own message.
    const JsonValue& object(const JsonValue* v, const std::string& key) const {
        if (v == nullptr) fail("has no \"" + key + "\"");
        if (v->kind() != Kind::object) fail("\"" + key + "\" is not an object");
        return *v;
    }

    // A whole number from -32768 to 32767: every place and size on a sheet fits.
    static std::string field(const std::string& path, const std::string& key) {
        // The name shown in messages: "frame" and "x" become "frame.x", and an empty path leaves
        // the key alone.
        return path.empty() ? key : path + "." + key;
    }

    // Tests the value rather than its spelling, so 4.0 passes as 4 and 4.5 is refused. The range
    // is checked before the cast, which is therefore exact. It also keeps later sums within an
    // int, since two of the largest values make 65534.
    int whole(const JsonValue& in, const std::string& path, const std::string& key) const {
        const JsonValue* v = in.find(key);
        const std::string name = field(path, key);
        if (v == nullptr) fail("has no \"" + name + "\"");
        if (v->kind() != Kind::number) fail("\"" + name + "\" is not a number");
        if (v->number() != std::floor(v->number())) fail("\"" + name + "\" is not a whole number of pixels");
        if (v->number() < -32768 || v->number() > 32767) fail("\"" + name + "\" is past 16 bits");
        return static_cast<int>(v->number());
    }

    int at_least(const JsonValue& in, const std::string& path, const std::string& key, int least) const {
        const int n = whole(in, path, key);
        if (n < least) fail("\"" + field(path, key) + "\" is below " + std::to_string(least));
        return n;
    }

    // A missing flag counts as false, but one that is present must be a real boolean: 0 or "true"
    // in quotes is a failure.
    bool flag(const JsonValue& in, const std::string& key) const {
        const JsonValue* v = in.find(key);
        if (v == nullptr) return false;
        if (v->kind() != Kind::boolean) fail("\"" + key + "\" is not true or false");
        return v->boolean();
    }

    // Read as fractions, since `pixels` keeps its default of false. A pivot that is present needs
    // both x and y; values outside 0 to 1 are kept, as a pivot may lie outside its sprite.
    std::optional<Pivot> pivot(const JsonValue& in) const {
        const JsonValue* v = in.find("pivot");
        if (v == nullptr) return std::nullopt;
        object(v, "pivot");
        Pivot p;
        for (const auto& [key, into] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}}) {
            const JsonValue* n = v->find(key);
            if (n == nullptr || n->kind() != Kind::number) fail(std::string("\"pivot.") + key + "\" is not a number");
            *into = n->number();
        }
        return p;
    }

private:
    // A reference, so a Fields must not outlive the file name it was made with. Those made here
    // are locals or temporaries inside functions that were handed that name.
    const std::string& file_;
    std::string where_;
};

std::string frame_where(const std::string& name) { return "frame " + json_string(name); }

// The order matters: the frame's box is read first, stands in as the whole sprite, and is then
// checked against the trim's fields if there are any. A width or height of 0 is accepted for the
// box, while a trimmed frame's sourceSize must be at least 1 each way.
FrameIn frame_in(const std::string& file, const std::string& name, const JsonValue& v) {
    const Fields f(file, frame_where(name));
    if (v.kind() != Kind::object) f.fail("is not an object");
    FrameIn out;
    out.name = name;
    const JsonValue& box = f.object(v.find("frame"), "frame");
    out.x = f.at_least(box, "frame", "x", 0);
    out.y = f.at_least(box, "frame", "y", 0);
    out.w = f.at_least(box, "frame", "w", 0);
    out.h = f.at_least(box, "frame", "h", 0);
    out.rotated = f.flag(v, "rotated");
    out.trimmed = f.flag(v, "trimmed");
    // An untrimmed frame is its own whole sprite, so a sourceSize in the file is not looked at.
    out.source_w = out.w;
    out.source_h = out.h;
    // as the engines draw it: the trim's fields count only when the frame says it is trimmed
    if (out.trimmed) {
        const JsonValue& placed = f.object(v.find("spriteSourceSize"), "spriteSourceSize");
        out.source_x = f.at_least(placed, "spriteSourceSize", "x", 0);
        out.source_y = f.at_least(placed, "spriteSourceSize", "y", 0);
        const int placed_w = f.whole(placed, "spriteSourceSize", "w");
        const int placed_h = f.whole(placed, "spriteSourceSize", "h");
        // Compared without swapping the sides for a rotated frame: both sizes are expected as the
        // sprite's own, before the turn.
        if (placed_w != out.w || placed_h != out.h) {
            f.fail("its spriteSourceSize is " + std::to_string(placed_w) + "x" + std::to_string(placed_h) +
                   ", its frame " + std::to_string(out.w) + "x" + std::to_string(out.h));
        }
        const JsonValue& whole = f.object(v.find("sourceSize"), "sourceSize");
        out.source_w = f.at_least(whole, "sourceSize", "w", 1);
        out.source_h = f.at_least(whole, "sourceSize", "h", 1);
        // In a sprite 16 wide, a box 12 wide placed at 3 ends at 15 and fits; one 14 wide would
        // end at 17 and is refused.
        if (out.source_x + out.w > out.source_w || out.source_y + out.h > out.source_h) {
            f.fail("its trimmed pixels reach past its sourceSize");
        }
    }
    out.pivot = f.pivot(v);
    // Looked up first because at_least treats a missing key as a failure, while a duration may be
    // left out; the default in FrameIn then stands.
    if (v.find("duration") != nullptr) out.duration = f.at_least(v, "", "duration", 0);
    return out;
}

// Needs the finished list of frames, as keys refer to them by position. No list at all means no
// slices, but a slice that is present must have a name and at least one key.
std::vector<SliceIn> slices_in(const std::string& file, const JsonValue* list, const std::vector<FrameIn>& frames) {
    std::vector<SliceIn> out;
    if (list == nullptr) return out;
    if (list->kind() != Kind::array) Fields(file, "meta").fail("\"slices\" is not an array");
    for (const JsonValue& s : list->items()) {
        const JsonValue* name = s.kind() == Kind::object ? s.find("name") : nullptr;
        if (name == nullptr || name->kind() != Kind::string) Fields(file, "meta.slices").fail("a slice without a name");
        SliceIn slice;
        slice.name = name->text();
        const Fields f(file, "slice " + json_string(slice.name));
        const JsonValue* keys = s.find("keys");
        if (keys == nullptr || keys->kind() != Kind::array || keys->items().empty()) f.fail("has no \"keys\"");
        for (const JsonValue& k : keys->items()) {
            if (k.kind() != Kind::object) f.fail("a key that is not an object");
            SliceKeyIn key;
            key.frame = f.at_least(k, "", "frame", 0);
            // Has to come before the frame is looked up below, where the number is used as an
            // index unchecked.
            if (key.frame >= static_cast<int>(frames.size())) {
                f.fail("a key for frame " + std::to_string(key.frame) + ", past the " + std::to_string(frames.size()) +
                       " frames");
            }
            // Strictly rising, so two keys for the same frame are refused as well as keys that go
            // back.
            if (!slice.keys.empty() && key.frame <= slice.keys.back().frame) f.fail("keys out of frame order");
            const JsonValue& bounds = f.object(k.find("bounds"), "bounds");
            // Negative places are let through here so that they reach the bounds check below,
            // whose message gives the sprite's size.
            key.x = f.whole(bounds, "bounds", "x");
            key.y = f.whole(bounds, "bounds", "y");
            key.w = f.at_least(bounds, "bounds", "w", 1);
            key.h = f.at_least(bounds, "bounds", "h", 1);
            const FrameIn& on = frames[key.frame];
            // Measured against the whole sprite, not its trimmed box. On a sprite 16 wide, x 10
            // with w 6 just fits and w 7 does not.
            if (key.x < 0 || key.y < 0 || key.x + key.w > on.source_w || key.y + key.h > on.source_h) {
                f.fail("its bounds on frame " + std::to_string(key.frame) + " reach past the sprite's " +
                       std::to_string(on.source_w) + "x" + std::to_string(on.source_h));
            }
            slice.keys.push_back(key);
        }
        out.push_back(std::move(slice));
    }
    return out;
}

// The cutter's own list: {"source", "sprites": [{"name", "x", "y", "w", "h"}]}.
AtlasIn own_list_in(const std::string& file, const JsonValue& root) {
    // A "source" that is missing or not a string is passed over without a failure, leaving the
    // image name at its default.
    AtlasIn out;
    if (const JsonValue* source = root.find("source"); source != nullptr && source->kind() == Kind::string) {
        out.image = source->text();
    }
    // Not tested for null: the caller comes here after finding "sprites" in the same root.
    const JsonValue* sprites = root.find("sprites");
    if (sprites->kind() != Kind::array) Fields(file, "").fail("\"sprites\" is not an array");
    for (const JsonValue& s : sprites->items()) {
        const JsonValue* name = s.kind() == Kind::object ? s.find("name") : nullptr;
        if (name == nullptr || name->kind() != Kind::string) Fields(file, "").fail("a sprite without a name");
        const Fields f(file, "sprite " + json_string(name->text()));
        FrameIn frame;
        frame.name = name->text();
        frame.x = f.at_least(s, "", "x", 0);
        frame.y = f.at_least(s, "", "y", 0);
        // This list has no trim fields, so each sprite's whole size is the size of its box.
        frame.w = frame.source_w = f.at_least(s, "", "w", 0);
        frame.h = frame.source_h = f.at_least(s, "", "h", 0);
        out.frames.push_back(frame);
    }
    return out;
}
}  // namespace

// Looks no further than the first character after an optional UTF-8 byte order mark and JSON's
// white space. A file whose outermost value is an array gives false, as does an empty one, and
// true does not mean that the rest will parse.
bool looks_like_json(const Bytes& file) {
    std::size_t at = file.size() >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF ? 3 : 0;
    while (at < file.size() && (file[at] == ' ' || file[at] == '\t' || file[at] == '\n' || file[at] == '\r')) ++at;
    return at < file.size() && file[at] == '{';
}

AtlasIn read_atlas(const std::string& file, const Bytes& bytes) {
    JsonValue root;
    try {
        root = read_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const JsonError& e) {
        throw Failure(file, "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) +
                                ": not JSON: " + e.reason);
    }
    const Fields top(file, "");
    if (root.kind() != Kind::object) top.fail("is not a JSON object");
    const JsonValue* frames = root.find("frames");
    // "frames" wins when a file has both keys; the cutter's own list is tried only without it.
    if (frames == nullptr && root.find("sprites") != nullptr) return own_list_in(file, root);
    if (frames == nullptr) top.fail("has no \"frames\" (TexturePacker or Aseprite data) nor \"sprites\"");
    AtlasIn out;
    if (frames->kind() == Kind::object) {
        // In this form the key is the frame's name, and the order of the members becomes the frame
        // numbers that slice keys use.
        for (const auto& [name, v] : frames->members()) out.frames.push_back(frame_in(file, name, v));
    } else if (frames->kind() == Kind::array) {
        for (std::size_t k = 0; k < frames->items().size(); ++k) {
            const JsonValue& v = frames->items()[k];
            // The name is settled before frame_in, whose messages are built around it. An entry
            // that is not an object therefore fails here, by its number in the array.
            const JsonValue* name = v.kind() == Kind::object ? v.find("filename") : nullptr;
            if (name == nullptr || name->kind() != Kind::string) {
                top.fail("frame " + std::to_string(k) + " has no \"filename\"");
            }
            out.frames.push_back(frame_in(file, name->text(), v));
        }
    } else {
        top.fail("\"frames\" is neither an object nor an array");
    }
    // Without a meta part the image name, size and slices keep their defaults. If it is there,
    // each of the three may still be missing, but a wrong kind is a failure.
    if (const JsonValue* meta = root.find("meta")) {
        const Fields f(file, "meta");
        f.object(meta, "meta");
        if (const JsonValue* image = meta->find("image")) {
            if (image->kind() != Kind::string) f.fail("\"image\" is not a string");
            out.image = image->text();
        }
        if (const JsonValue* size = meta->find("size")) {
            f.object(size, "size");
            out.width = f.at_least(*size, "size", "w", 1);
            out.height = f.at_least(*size, "size", "h", 1);
        }
        out.slices = slices_in(file, meta->find("slices"), out.frames);
    }
    return out;
}
