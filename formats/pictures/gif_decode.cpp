#include "formats/pictures/gif_decode.h"

#include <cstring>
#include <string>

#include "formats/pictures/indexed_picture.h"

namespace {
// giflib's words for each fault, as the native build says them
constexpr const char* ENDS_EARLY = "the file ends early";
constexpr const char* NOT_GIF = "Data is not in GIF format";
constexpr const char* WRONG_RECORD = "Wrong record type detected";
constexpr const char* TOO_MANY_PIXELS = "Number of pixels bigger than width * height";
constexpr const char* DEFECT = "Image is defective, decoding aborted";
constexpr const char* EOI_TOO_SOON = "Image EOF detected before image complete";
// where giflib makes pixels up
constexpr const char* PAST_TABLE = "a code names an entry its table does not hold yet";

PictureError bad(const char* why) { return PictureError(std::string("not a readable GIF: ") + why); }

constexpr int MOST_CODES = 4096;  // codes of up to 12 bits
constexpr int NO_CODE = -1;

int word(const std::uint8_t* p) { return p[0] | p[1] << 8; }

class GifDecoder final : public GifStream {
public:
    GifDecoder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
        if (size < 6) throw bad(ENDS_EARLY);
        if (std::memcmp(data, "GIF", 3) != 0) throw bad(NOT_GIF);
        at_ = 6;
        // the screen's descriptor or table cut short, the only way either fails
        if (left() < 7) throw bad(ENDS_EARLY);
        screen_.width = word(data_ + at_);
        screen_.height = word(data_ + at_ + 2);
        const int flags = data_[at_ + 4];
        screen_.background = data_[at_ + 5];
        at_ += 7;
        if ((flags & 0x80) != 0 && !(screen_.table = table(flags & 7))) throw bad(ENDS_EARLY);
    }

    const GifScreen& screen() const override { return screen_; }

    Record record() override {
        if (at_ == size_) {
            unreadable_ = ENDS_EARLY;
            return Record::unreadable;
        }
        switch (data_[at_++]) {
        case ',': return Record::image;
        case '!': return Record::extension;
        case ';': return Record::end;
        default: break;
        }
        unreadable_ = WRONG_RECORD;
        return Record::unreadable;
    }
    void throw_unreadable() const override { throw bad(unreadable_); }
    bool all_read() const override { return at_ == size_; }

    std::optional<GifControl> extension() override {
        if (left() < 1) throw bad(ENDS_EARLY);
        const int label = data_[at_++];
        std::optional<GifControl> control;
        const std::uint8_t* first = sub_block();
        if (label == 0xF9 && first != nullptr && first[-1] == 4) {
            control = GifControl{(first[0] >> 2) & 7, (first[0] & 1) != 0 ? first[3] : -1};
        }
        for (const std::uint8_t* block = first; block != nullptr;) block = sub_block();
        return control;
    }

    GifImage image() override {
        if (left() < 9) throw bad(ENDS_EARLY);
        GifImage image;
        image.left = word(data_ + at_);
        image.top = word(data_ + at_ + 2);
        image.width = word(data_ + at_ + 4);
        image.height = word(data_ + at_ + 6);
        const int flags = data_[at_ + 8];
        image.interlaced = (flags & 0x40) != 0;
        at_ += 9;
        if ((flags & 0x80) != 0 && !(image.table = table(flags & 7))) throw bad(ENDS_EARLY);
        // the first codes' size less one; giflib takes 0 and 1 too, and calls more
        // than 8 an early end
        if (left() < 1 || data_[at_] > 8) throw bad(ENDS_EARLY);
        root_bits_ = data_[at_++];
        clear_ = 1 << root_bits_;
        end_ = clear_ + 1;
        restart();
        held_ = 0;
        bits_ = 0;
        block_left_ = 0;
        stacked_ = 0;
        pixels_left_ = std::int64_t(image.width) * image.height;
        return image;
    }

    void line(std::uint8_t* row, int width) override {
        if (width > pixels_left_) throw bad(TOO_MANY_PIXELS);
        pixels_left_ -= width;
        int i = 0;
        while (i < width) {
            while (stacked_ > 0 && i < width) row[i++] = stack_[--stacked_];
            if (i < width) take(read_code());
        }
        if (pixels_left_ == 0) skip_image();
    }

    void skip_image() override {
        at_ += block_left_;
        block_left_ = 0;
        while (sub_block() != nullptr) {
        }
    }

private:
    std::size_t left() const { return size_ - at_; }

    // A colour table of 2 << bits entries, or none when the file ends first.
    std::optional<GifTable> table(int bits) {
        GifTable t;
        t.bits = bits + 1;
        t.entries = 1 << t.bits;
        const std::size_t bytes = std::size_t(t.entries) * 3;
        if (left() < bytes) return std::nullopt;
        std::memcpy(t.rgb.data(), data_ + at_, bytes);
        at_ += bytes;
        return t;
    }

    // The next sub-block's bytes, its length just before them, or nullptr at the
    // empty one that ends them.
    const std::uint8_t* sub_block() {
        if (left() < 1) throw bad(ENDS_EARLY);
        const std::size_t n = data_[at_++];
        if (n == 0) return nullptr;
        if (left() < n) throw bad(ENDS_EARLY);
        at_ += n;
        return data_ + at_ - n;
    }

    // After a clear code, or at an image's start: the roots alone in the table.
    void restart() {
        code_bits_ = root_bits_ + 1;
        next_ = end_ + 1;
        last_ = NO_CODE;
    }

    // The next code, least significant bit first, across the image's sub-blocks; a
    // sub-block is taken whole as it is entered.
    int read_code() {
        while (held_ < code_bits_) {
            if (block_left_ == 0) {
                if (left() < 1) throw bad(ENDS_EARLY);
                block_left_ = data_[at_++];
                if (block_left_ == 0) throw bad(DEFECT);  // the data ends before its end code
                if (left() < block_left_) throw bad(ENDS_EARLY);
            }
            bits_ |= std::uint32_t(data_[at_++]) << held_;
            held_ += 8;
            --block_left_;
        }
        const int code = static_cast<int>(bits_ & ((1u << code_bits_) - 1));
        bits_ >>= code_bits_;
        held_ -= code_bits_;
        return code;
    }

    // Stacks the indices `code` stands for, the last first.
    void stack_string(int code) {
        while (code > end_) {
            stack_[stacked_++] = suffix_[code];
            code = prefix_[code];
        }
        stack_[stacked_++] = static_cast<std::uint8_t>(code);
    }
    int first_of(int code) const { return code > end_ ? first_[code] : code; }

    // The entry after the last code's string: that string and one index more.
    void add(int index) {
        if (next_ == MOST_CODES) return;  // a full table stays as it is until a clear code
        prefix_[next_] = static_cast<std::uint16_t>(last_);
        suffix_[next_] = static_cast<std::uint8_t>(index);
        first_[next_] = static_cast<std::uint8_t>(first_of(last_));
        ++next_;
    }

    void take(int code) {
        if (code == end_) throw bad(EOI_TOO_SOON);
        if (code == clear_) {
            restart();
            return;
        }
        if (last_ == NO_CODE) {
            if (code > end_) throw bad(DEFECT);  // nothing in the table yet
            stack_string(code);
        } else if (code < next_) {
            stack_string(code);
            add(first_of(code));
        } else if (code == next_ && next_ < MOST_CODES) {
            // the entry this code makes: the last code's string and its first index
            const int first = first_of(last_);
            stack_[stacked_++] = static_cast<std::uint8_t>(first);
            stack_string(last_);
            add(first);
        } else {
            throw bad(PAST_TABLE);
        }
        last_ = code;
        // the next code is a bit wider once the table's next entry needs one more,
        // counted as giflib counts (after the first code, for first codes of 1 bit)
        if (next_ >= (1 << code_bits_) && code_bits_ < 12) ++code_bits_;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    GifScreen screen_;
    const char* unreadable_ = ENDS_EARLY;

    // the image's LZW data
    int root_bits_ = 0, clear_ = 0, end_ = 0;
    int code_bits_ = 0;
    int next_ = 0;  // the entry the next code makes
    int last_ = NO_CODE;
    std::uint32_t bits_ = 0;
    int held_ = 0;
    std::size_t block_left_ = 0;
    std::int64_t pixels_left_ = 0;
    // each entry is an earlier entry (or root) and one index more, and begins with one
    std::uint16_t prefix_[MOST_CODES] = {};
    std::uint8_t suffix_[MOST_CODES] = {};
    std::uint8_t first_[MOST_CODES] = {};
    // a string's indices not yet given out, the first on top
    std::uint8_t stack_[MOST_CODES + 1] = {};
    int stacked_ = 0;
};
}  // namespace

std::unique_ptr<GifStream> open_own_gif_stream(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<GifDecoder>(data, size);
}
