/*
 * Decodes a PNG held in memory to one byte a sample. decode_png walks the chunks in file order,
 * collecting header, palette, transparency and the joined IDAT bytes; Inflater expands those into
 * filtered rows, unfilter restores the rows in place, and the last loop places each pass's samples
 * in the full picture. The header fixes exactly how many bytes the rows need, and that count both
 * caps the inflater's output and tells whether the data was enough. A malformed stream is refused
 * by throwing the PictureError that bad makes.
 */
#include "formats/pictures/png_decode.h"

#include <array>
#include <cstring>
#include <string>

#include "formats/pictures/picture_bounds.h"

namespace {
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

PictureError bad(const std::string& why) { return PictureError("not a readable PNG: " + why); }

// CRC-32 a byte at a time, through a table built on the first call. The running value starts as
// all ones and is inverted at the end, as PNG requires.
std::uint32_t crc_of(const std::uint8_t* p, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Raw deflate (RFC 1951), up to `most` bytes out.
class Inflater {
public:
    // Keeps the pointer without copying, so the input must outlive the object. Reaching `most` is
    // no error: further output is dropped.
    Inflater(const std::uint8_t* in, std::size_t size, std::size_t most) : in_(in), size_(size), most_(most) {}

    // Decodes block after block until the one marked last, or until the output is full. The result
    // is moved out, so an Inflater serves for one run.
    std::vector<std::uint8_t> run() {
        for (bool last = false; !last;) {
            last = bits(1) != 0;
            const int type = bits(2);
            if (type == 0) {
                stored();
            } else if (type == 1) {
                fixed();
            } else if (type == 2) {
                dynamic();
            } else {
                throw bad("invalid block type");
            }
            if (out_.size() >= most_) break;
        }
        return std::move(out_);
    }

private:
    // A canonical code: count[n] is how many symbols have n-bit codes, and symbol lists the
    // symbols by code length, then by value. The codes themselves follow from these two.
    struct Huffman {
        std::array<short, 16> count{};
        std::array<short, 288> symbol{};
    };

    // Takes n bits, the lowest of each byte first, loading a byte only when short; fewer than 8
    // bits are therefore left over. From a first byte of 0x05, bits(1) gives 1 (last block) and
    // bits(2) gives 2 (dynamic). bits(0) gives 0 and reads nothing.
    int bits(int n) {
        while (held_ < n) {
            if (at_ == size_) throw bad("the image data ends early");
            buffer_ |= std::uint32_t(in_[at_++]) << held_;
            held_ += 8;
        }
        const int v = static_cast<int>(buffer_ & ((1u << n) - 1));
        buffer_ >>= n;
        held_ -= n;
        return v;
    }

    void put(std::uint8_t b) {
        if (out_.size() < most_) out_.push_back(b);
    }

    void stored() {
        // A stored block starts on a byte boundary. The bits held are the rest of a byte already
        // taken, so dropping them loses no whole byte.
        buffer_ = 0;
        held_ = 0;
        if (size_ - at_ < 4) throw bad("the image data ends early");
        const unsigned len = in_[at_] | in_[at_ + 1] << 8;
        const unsigned nlen = in_[at_ + 2] | in_[at_ + 3] << 8;
        at_ += 4;
        // The length is followed by its complement; a mismatch means the stream is damaged or out
        // of step.
        if (len != (~nlen & 0xFFFFu)) throw bad("invalid stored block lengths");
        if (size_ - at_ < len) throw bad("the image data ends early");
        for (unsigned k = 0; k < len; ++k) put(in_[at_ + k]);
        at_ += len;
    }

    // Turns code lengths, indexed by symbol, into a table. Lengths 2, 1, 2 for symbols 0, 1, 2
    // give count[1] = 1, count[2] = 2 and the symbol order 1, 0, 2.
    static void build(Huffman& h, const short* lengths, int n) {
        h.count.fill(0);
        for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
        // With no symbol in use the counts from 1 up stay zero, and decode refuses whatever bits
        // it meets.
        if (h.count[0] == n) return;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            // `left` is the number of codes still free at this length: each extra bit doubles it
            // and each symbol takes one. Below zero, more symbols claim codes than exist.
            left = left * 2 - h.count[len];
            if (left < 0) throw bad("invalid code lengths");
        }
        std::array<short, 16> offs{};
        for (int len = 1; len < 15; ++len) offs[len + 1] = static_cast<short>(offs[len] + h.count[len]);
        for (int s = 0; s < n; ++s) {
            if (lengths[s] != 0) h.symbol[offs[lengths[s]]++] = static_cast<short>(s);
        }
    }

    // Reads a code bit by bit, its first bit highest. `first` is the lowest code of the current
    // length and `index` the place in symbol where that length starts. With the order 1, 0, 2 from
    // build, bits 1, 1 miss at length 1, then make code 3 against first 2 and index 1, giving
    // symbol[2], which is 2.
    int decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= bits(1);
            const int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        throw bad("invalid code");
    }

    // Decodes one block's symbols: below 256 a literal byte, 256 the end, above it the length of a
    // copy from earlier output. Symbol 265 becomes entry 8, base 11 with one extra bit, so a
    // length of 11 or 12.
    void codes(const Huffman& lengths, const Huffman& distances) {
        static const short LBASE[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short LEXTRA[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const short DBASE[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short DEXTRA[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = decode(lengths);
            if (symbol < 256) {
                put(static_cast<std::uint8_t>(symbol));
            } else if (symbol == 256) {
                return;
            } else {
                symbol -= 257;
                if (symbol >= 29) throw bad("invalid length code");
                const int len = LBASE[symbol] + bits(LEXTRA[symbol]);
                const int d = decode(distances);
                if (d >= 30) throw bad("invalid distance code");
                const std::size_t dist = std::size_t(DBASE[d]) + std::size_t(bits(DEXTRA[d]));
                // A copy may reach back only as far as the first byte written; beyond that the
                // index below would wrap.
                if (dist > out_.size()) throw bad("invalid distance too far back");
                // Copied byte by byte because the distance may be shorter than the length: at
                // distance 1 each step repeats the byte just written.
                for (int k = 0; k < len; ++k) put(out_[out_.size() - dist]);
            }
            if (out_.size() >= most_) return;
        }
    }

    // The two tables the format fixes, built once and shared. Symbols 286 and 287 have codes only
    // to fill out the set, and codes refuses them as lengths.
    void fixed() {
        static const std::pair<Huffman, Huffman> tables = [] {
            std::pair<Huffman, Huffman> t;
            short lengths[288];
            for (int s = 0; s < 288; ++s) lengths[s] = static_cast<short>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
            build(t.first, lengths, 288);
            for (int s = 0; s < 30; ++s) lengths[s] = 5;
            build(t.second, lengths, 30);
            return t;
        }();
        codes(tables.first, tables.second);
    }

    // Reads a block's own tables, whose code lengths are themselves Huffman coded: first a small
    // table of 19 symbols, then through it the literal and distance lengths.
    void dynamic() {
        static const short ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        if (nlen > 286 || ndist > 30) throw bad("too many length or distance symbols");
        short lengths[320] = {};
        // Lengths arrive in ORDER, not by symbol; those past ncode are not sent and keep their
        // zero.
        for (int k = 0; k < ncode; ++k) lengths[ORDER[k]] = static_cast<short>(bits(3));
        Huffman lencode, distcode;
        build(lencode, lengths, 19);
        // Both sets of lengths form one run, so a repeat may cross from literals into distances.
        // Symbol 16 repeats the previous length 3 to 6 times; 17 and 18 write zeros, up to 10 and
        // 138 of them.
        for (int k = 0; k < nlen + ndist;) {
            const int symbol = decode(lencode);
            if (symbol < 16) {
                lengths[k++] = static_cast<short>(symbol);
                continue;
            }
            short value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (k == 0) throw bad("invalid bit length repeat");
                value = lengths[k - 1];
                repeat = 3 + bits(2);
            } else if (symbol == 17) {
                repeat = 3 + bits(3);
            } else {
                repeat = 11 + bits(7);
            }
            // Keeps writes inside `lengths`: nlen + ndist is at most 316, and the array holds 320.
            if (k + repeat > nlen + ndist) throw bad("invalid bit length repeat");
            while (repeat-- > 0) lengths[k++] = value;
        }
        if (lengths[256] == 0) throw bad("no end-of-block code");
        build(lencode, lengths, nlen);
        build(distcode, lengths + nlen, ndist);
        codes(lencode, distcode);
    }

    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t most_;
    // The next input byte to load; bits already loaded from earlier bytes wait in buffer_, held_
    // of them, lowest first.
    std::size_t at_ = 0;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
    std::vector<std::uint8_t> out_;
};

// Picks whichever of left, above and upper left lies nearest a + b - c, ties going in that order.
// For 10, 20 and 12 the estimate is 18, so 20 is chosen.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filters of `rows` rows of `row_bytes` bytes each, every row led by its
// filter byte; `step` is the bytes of a whole pixel, at least 1.
void unfilter(std::uint8_t* data, std::size_t rows, std::size_t row_bytes, std::size_t step) {
    // The row above the first counts as zeros.
    std::vector<std::uint8_t> none(row_bytes, 0);
    const std::uint8_t* previous = none.data();
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* line = data + y * (row_bytes + 1);
        const int filter = line[0];
        std::uint8_t* row = line + 1;
        for (std::size_t x = 0; x < row_bytes; ++x) {
            // Neighbours must be restored values, not filtered ones; working left to right and top
            // to bottom in place ensures that.
            const int a = x >= step ? row[x - step] : 0, b = previous[x], c = x >= step ? previous[x - step] : 0;
            int add = 0;
            switch (filter) {
            case 0: break;
            case 1: add = a; break;
            case 2: add = b; break;
            case 3: add = (a + b) / 2; break;
            case 4: add = paeth(a, b, c); break;
            default: throw bad("bad adaptive filter value");
            }
            // The sum wraps modulo 256, as the filters are defined: 200 + 100 gives 44.
            row[x] = static_cast<std::uint8_t>(row[x] + add);
        }
        previous = row;
    }
}

// The first column and row a pass covers, and its spacing across and down. The second ADAM7 entry
// takes columns 4, 12, 20 and so on of every eighth row.
struct Pass {
    int x0, y0, dx, dy;
};
constexpr Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// A picture without interlacing is treated as a single pass over everything, so one loop serves
// both kinds.
constexpr Pass WHOLE[] = {{0, 0, 1, 1}};

std::size_t row_bytes_of(std::uint64_t width, int bits, int channels) {
    // Rows are padded to a whole byte: five 2-bit samples are 10 bits, so 2 bytes.
    return static_cast<std::size_t>((width * std::uint64_t(bits) * std::uint64_t(channels) + 7) / 8);
}
}  // namespace

DecodedPng decode_png(const std::uint8_t* data, std::size_t size, const PictureLimits& limits, bool header_only) {
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, SIGNATURE, 8) != 0) throw bad("not a PNG file");
    DecodedPng png;
    png.palette.entries = 0;
    std::vector<std::uint8_t> idat;
    bool header = false, ended = false;
    for (std::size_t at = 8; !ended;) {
        // Length, type and CRC take 12 bytes even in an empty chunk. This check also keeps the
        // subtraction on the next lines from wrapping.
        if (size - at < 12) throw bad("the file ends early");
        const std::uint32_t length = be32(data + at);
        if (length > 0x7FFFFFFFu || size - at - 12 < length) throw bad("the file ends early");
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = data + at + 8;
        // A lower-case first letter marks a chunk a reader may ignore: 't' has bit 0x20 set, 'I'
        // has not. Only a critical chunk's bad CRC ends the read.
        const bool critical = (type[0] & 0x20) == 0;
        const bool crc_ok = crc_of(type, length + 4) == be32(body + length);
        if (critical && !crc_ok) throw bad(std::string(reinterpret_cast<const char*>(type), 4) + ": CRC error");
        const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (!header && !is("IHDR")) throw bad("missing IHDR");
        if (is("IHDR")) {
            if (header || length != 13) throw bad("invalid IHDR");
            png.width = be32(body);
            png.height = be32(body + 4);
            png.bits = body[8];
            png.colour_type = body[9];
            const int t = png.colour_type, b = png.bits;
            const bool depth_ok = (t == 0 && (b == 1 || b == 2 || b == 4 || b == 8 || b == 16)) ||
                                  (t == 3 && (b == 1 || b == 2 || b == 4 || b == 8)) ||
                                  ((t == 2 || t == 4 || t == 6) && (b == 8 || b == 16));
            if (png.width == 0 || png.height == 0 || png.width > 0x7FFFFFFFu || png.height > 0x7FFFFFFFu) {
                throw bad("invalid image size");
            }
            if (!depth_ok || body[10] != 0 || body[11] != 0 || body[12] > 1) throw bad("invalid IHDR");
            png.interlaced = body[12] == 1;
            png.channels = t == 2 ? 3 : t == 4 ? 2 : t == 6 ? 4 : 1;
            header = true;
        } else if (is("PLTE")) {
            if (length % 3 != 0 || length > 768 || length == 0) throw bad("invalid palette length");
            png.palette.entries = static_cast<int>(length / 3);
            std::memcpy(png.palette.rgb.data(), body, length);
        } else if (is("tRNS")) {
            // A damaged tRNS is passed over, not refused, leaving the transparency empty.
            if (crc_ok) png.transparency.assign(body, body + length);
        } else if (is("IDAT")) {
            // PLTE and tRNS come before the image data in a valid PNG, so a header-only read has
            // them by now.
            if (header_only) return png;
            idat.insert(idat.end(), body, body + length);
        } else if (is("IEND")) {
            ended = true;
        } else if (critical) {
            throw bad("unknown critical chunk");
        }
        at += 12 + std::size_t(length);
        if (at == size && !ended && !idat.empty()) break;  // no IEND: the data may still be whole
    }
    if (png.colour_type == 3 && png.palette.entries == 0) throw bad("missing PLTE");
    if (header_only) return png;
    if (idat.empty()) throw bad("no image data");
    check_picture_limits(png.width, png.height, limits);
    // deflate gives at most 1032 bytes a byte: a header's claim is held to that
    const std::size_t row_bytes = row_bytes_of(png.width, png.bits, png.channels);
    if ((std::uint64_t(row_bytes) + 1) * png.height > 1032 * std::uint64_t(size)) {
        check_data_holds(png.width, png.height, size, 0);
    }
    const auto& passes = png.interlaced ? std::vector<Pass>(std::begin(ADAM7), std::end(ADAM7))
                                        : std::vector<Pass>(std::begin(WHOLE), std::end(WHOLE));
    std::size_t wanted = 0;
    for (const Pass& p : passes) {
        // Rounds up to count the columns in the pass: width 10 with x0 4 and dx 8 gives 13 / 8 =
        // 1, column 4 alone. The comparison first keeps a narrow picture's unsigned subtraction
        // from wrapping.
        const std::uint64_t w = png.width > std::uint32_t(p.x0) ? (png.width - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t h = png.height > std::uint32_t(p.y0) ? (png.height - p.y0 + p.dy - 1) / p.dy : 0;
        // A pass with no pixels has no rows, and so no filter bytes either.
        if (w > 0 && h > 0) wanted += (row_bytes_of(w, png.bits, png.channels) + 1) * h;
    }
    // The two-byte zlib header: deflate as the method, a window of at most 32K, a value divisible
    // by 31 and no preset dictionary. 0x78 0x9C is 30876, or 31 x 996, and passes.
    if (idat.size() < 2 || (idat[0] & 0x0F) != 8 || (idat[0] >> 4) > 7 || ((idat[0] << 8) | idat[1]) % 31 != 0 ||
        (idat[1] & 0x20) != 0) {
        throw bad("incorrect header check");
    }
    std::vector<std::uint8_t> raw = Inflater(idat.data() + 2, idat.size() - 2, wanted).run();
    if (raw.size() < wanted) throw bad("Not enough image data");
    // Filters look back a whole pixel, but never less than a byte: 16-bit RGB gives 6, while 1-bit
    // grey gives 0, raised to 1.
    const std::size_t step = std::max<std::size_t>(1, std::size_t(png.bits) * png.channels / 8);
    const int per_sample = png.bits == 16 ? 2 : 1;
    png.samples.resize(std::size_t(png.width) * png.height * png.channels);
    std::size_t at = 0;
    for (const Pass& p : passes) {
        const std::uint64_t w = png.width > std::uint32_t(p.x0) ? (png.width - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t h = png.height > std::uint32_t(p.y0) ? (png.height - p.y0 + p.dy - 1) / p.dy : 0;
        if (w == 0 || h == 0) continue;
        const std::size_t pass_row = row_bytes_of(w, png.bits, png.channels);
        // Each pass is filtered as a picture of its own, its first row having nothing above it.
        unfilter(raw.data() + at, h, pass_row, step);
        for (std::uint64_t y = 0; y < h; ++y) {
            const std::uint8_t* row = raw.data() + at + y * (pass_row + 1) + 1;
            for (std::uint64_t x = 0; x < w; ++x) {
                const std::size_t to =
                    ((std::size_t(p.y0 + y * p.dy) * png.width) + std::size_t(p.x0 + x * p.dx)) * png.channels;
                for (int c = 0; c < png.channels; ++c) {
                    const std::uint64_t k = x * png.channels + c;
                    std::uint8_t v;
                    if (png.bits >= 8) {
                        // 16-bit samples are stored high byte first, so doubling k lands on the
                        // byte that is kept.
                        v = row[k * per_sample];
                    } else {
                        const std::uint64_t bit = k * png.bits;
                        // Samples fill a byte from the top: at 2 bits, sample 1 starts at bit 2
                        // and is shifted down by 4.
                        v = static_cast<std::uint8_t>((row[bit / 8] >> (8 - png.bits - bit % 8)) & ((1 << png.bits) - 1));
                    }
                    png.samples[to + c] = v;
                }
            }
        }
        at += (pass_row + 1) * h;
    }
    return png;
}
