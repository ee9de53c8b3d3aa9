// The desktop's deflate: zlib at level 1, which for indexed pictures costs a few
// percent of size against level 6 and takes a third of the time. Small pictures use
// a window no larger than themselves, which is cheaper to set up and compresses the
// same, and tiles up to 64x64 or so only runs (Z_RLE), which on them is both faster
// and smaller than matching the row above. Large pictures are deflated in groups of rows on several threads, each group
// ending on a byte boundary (a sync flush) so that the groups join as one stream,
// with the adler32 of the whole combined from theirs. The groups depend only on the
// picture's size, never on the thread count, so the bytes are the same on any machine.
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "formats/png/zlib_stream.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

constexpr int LEVEL = 1;
// Data up to this size is deflated as runs only.
constexpr std::size_t RUNS_ONLY_BYTES = 8192;
// Groups of about this many bytes; a picture of fewer is one group, on the caller's thread.
constexpr std::size_t GROUP_BYTES = std::size_t{1} << 20;
constexpr unsigned MOST_THREADS = 8;

struct Deflater {
    z_stream stream{};
    Deflater(int window_bits, int memory_level, int strategy) {
        if (deflateInit2(&stream, LEVEL, Z_DEFLATED, window_bits, memory_level, strategy) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates all of `in` onto the end of `out`, flushing with `flush`.
    void run(const Bytes& in, Bytes& out, int flush) {
        stream.next_in = const_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(in.size());
        std::size_t used = out.size();
        out.resize(used + deflateBound(&stream, static_cast<uLong>(in.size())) + 16);
        for (;;) {
            stream.next_out = out.data() + used;
            stream.avail_out = static_cast<uInt>(out.size() - used);
            const int result = deflate(&stream, flush);
            used = out.size() - stream.avail_out;
            if (result == Z_STREAM_END || (flush != Z_FINISH && result == Z_OK && stream.avail_out != 0)) break;
            if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
            out.resize(out.size() * 2);  // no room was left: more, and again
        }
        out.resize(used);
    }
};

// One zlib stream, its window as small as the data allows.
void one_stream(Bytes& out, const std::uint8_t* pixels, std::size_t row_size, std::size_t rows) {
    Bytes data;
    filtered_rows(pixels, row_size, 0, rows, data);
    int window_bits = 9;
    while (window_bits < 15 && (std::size_t{1} << window_bits) < data.size()) ++window_bits;
    Deflater deflater(window_bits, std::max(1, window_bits - 7),
                      data.size() <= RUNS_ONLY_BYTES ? Z_RLE : Z_DEFAULT_STRATEGY);
    deflater.run(data, out, Z_FINISH);
}

struct Group {
    std::size_t first = 0, count = 0;
    Bytes deflated;
    uLong adler = 0;
    std::size_t length = 0;
};

// A group of rows as raw deflate blocks: the last group ends the stream, the others
// end on a byte boundary with the stream still open. `rows` and `scratch` are the
// thread's own, kept from group to group, so that only the deflated bytes stay.
void deflate_group(Group& group, bool last, const std::uint8_t* pixels, std::size_t row_size, Bytes& rows,
                   Bytes& scratch) {
    filtered_rows(pixels, row_size, group.first, group.count, rows);
    Deflater deflater(-15, 8, Z_DEFAULT_STRATEGY);
    scratch.clear();
    deflater.run(rows, scratch, last ? Z_FINISH : Z_SYNC_FLUSH);
    group.deflated.assign(scratch.begin(), scratch.end());
    group.adler = adler32_z(1, rows.data(), rows.size());
    group.length = rows.size();
}

void grouped_stream(Bytes& out, const std::uint8_t* pixels, std::size_t row_size, std::size_t rows) {
    const std::size_t rows_a_group = std::max<std::size_t>(1, GROUP_BYTES / (row_size + 1));
    std::vector<Group> groups((rows + rows_a_group - 1) / rows_a_group);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i].first = i * rows_a_group;
        groups[i].count = std::min(rows_a_group, rows - groups[i].first);
    }
    const unsigned threads =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), MOST_THREADS, groups.size()});
    std::vector<std::exception_ptr> failures(threads);
    auto work = [&](unsigned t) {
        try {
            Bytes rows, scratch;
            for (std::size_t i = t; i < groups.size(); i += threads) {
                deflate_group(groups[i], i + 1 == groups.size(), pixels, row_size, rows, scratch);
            }
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    std::size_t total = 6;
    for (const Group& group : groups) total += group.deflated.size();
    out.reserve(out.size() + total + 16);  // IDAT's CRC and the IEND: no copy on the way
    out.insert(out.end(), {0x78, 0x01});  // deflate, a 32 KB window, the fastest level
    uLong adler = adler32(0, nullptr, 0);
    for (const Group& group : groups) {
        out.insert(out.end(), group.deflated.begin(), group.deflated.end());
        adler = adler32_combine(adler, group.adler, static_cast<z_off_t>(group.length));
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
}
}  // namespace

std::uint32_t png_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

void append_zlib_stream(Bytes& out, const std::uint8_t* pixels, std::size_t row_size, std::size_t rows) {
    if ((row_size + 1) * rows <= GROUP_BYTES) {
        one_stream(out, pixels, row_size, rows);
    } else {
        grouped_stream(out, pixels, row_size, rows);
    }
}
