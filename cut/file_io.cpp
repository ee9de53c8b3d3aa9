/*
 * Holds a run's outputs back until they are all planned, then writes them in order. plan_output
 * and plan_output_later both end in add_planned, which checks an output against run.plan and
 * records it under its file key. read_input looks in that same map first, so a later command can
 * read a planned file as if it were written. write_planned takes the plan out of the run and
 * writes one batch while make_batch prepares the next.
 */
#include "cut/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>
#include <map>
#include <set>
#include <utility>

#include "cut/cut_run.h"
#include "cut/failure.h"
#include "cut/output_check.h"
#include "cut/path_facts.h"
#include "platform/files/file_open.h"

namespace fs = std::filesystem;

namespace {
// No picture the cutter reads comes near this; it keeps /dev/zero from filling memory.
constexpr std::size_t LARGEST_INPUT = std::size_t{1} << 30;

using Planned = Plan::Output;

// Tries the largest unit first, since a whole number of GiB is a whole number of MiB too:
// 2147483648 gives "2 GiB" and 1610612736 gives "1536 MiB".
std::string size_text(std::uint64_t bytes) {
    if (bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string errno_text() { return std::strerror(errno); }
}  // namespace

std::string resolve_path(const CutRun& run, const std::string& path) {
    // as std::filesystem's operator/, which would split both paths into their parts
    if (run.base_folder.empty() || (!path.empty() && path[0] == '/')) return path;
    return run.base_folder.back() == '/' ? run.base_folder + path : run.base_folder + "/" + path;
}

void check_room(const CutRun& run, const std::string& command, std::size_t outputs, std::uint64_t bytes) {
    const PlanLimits& limits = run.limits;
    if (run.plan.outputs.size() + outputs > limits.outputs) {
        throw Failure(command, "would plan more than " + std::to_string(limits.outputs) +
                                   " outputs; --max-outputs raises the limit");
    }
    if (run.plan.bytes + bytes > limits.bytes) {
        throw Failure(command, "would plan more than " + size_text(limits.bytes) +
                                   " of outputs; --max-bytes raises the limit");
    }
}

Bytes read_input(CutRun& run, const std::string& path) {
    const std::string resolved = resolve_path(run, path);
    // The plan comes before the disk, where an older file may still stand under this name. Bytes
    // made later are made afresh on such a read and not kept.
    const auto found = run.plan.at.find(file_key(run.checks, resolved));
    if (found != run.plan.at.end()) {
        const Planned& p = run.plan.outputs[found->second];
        return p.make ? p.make() : p.bytes;
    }
    // a FIFO with no writer or a folder must not hold the command up
    const int fd = open_for_reading(resolved.c_str());
    if (fd < 0) {
        if (errno == ENOENT) throw Failure(path, "no such file");
        if (errno == EISDIR) throw Failure(path, "is a folder, not a file");
        if (errno == ENXIO) throw Failure(path, "not a file");
        throw Failure(path, errno_text());
    }
    Bytes bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal can break off a read before any byte arrives; that is no failure, so the read
        // is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // close may change errno, so its text is taken first.
            const std::string why = errno_text();
            close(fd);
            throw Failure(path, why);
        }
        if (got == 0) break;
        // Tested before the chunk is added, so bytes never grows past 1 GiB; a file of exactly
        // that size still passes.
        if (bytes.size() + static_cast<std::size_t>(got) > LARGEST_INPUT) {
            close(fd);
            throw Failure(path, "larger than 1 GiB, more than any picture it could hold");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    return bytes;
}

namespace {
// The checks that can refuse an output come before the first change to the plan, so a refusal
// leaves the plan as it was.
void add_planned(CutRun& run, const std::string& path, Bytes bytes, MakeBytes make, std::uint64_t counted) {
    Plan& plan = run.plan;
    const std::string resolved = resolve_path(run, path);
    const OutputTarget target = check_output(run.checks, path, resolved);
    const auto found = plan.at.find(target.key);
    if (found != plan.at.end()) {
        const Planned& other = plan.outputs[found->second];
        const bool spelled_alike =
            fs::absolute(other.resolved).lexically_normal() == fs::absolute(resolved).lexically_normal();
        throw Failure(path, std::string(spelled_alike ? "two outputs would have this name" : "two outputs would write one file") +
                                " (also \"" + other.name + "\")");
    }
    // With "a/b" planned and "a" among its folders, an output named "a" would have to be a file
    // and a folder at once. The loop below catches the same clash planned the other way round.
    if (plan.folders.count(target.key) != 0) throw Failure(path, "another output needs a folder of this name");
    for (const std::string& folder : target.folders) {
        const auto file = plan.at.find(folder);
        if (file != plan.at.end()) {
            throw Failure(path, "its folder would be the file of another output (\"" + plan.outputs[file->second].name +
                                    "\")");
        }
    }
    check_room(run, path, 1, counted);
    plan.folders.insert(target.folders.begin(), target.folders.end());
    // The size before push_back is the index the new output gets, so these two steps must keep
    // their order.
    plan.at.emplace(target.key, plan.outputs.size());
    plan.outputs.push_back({path, resolved, std::move(bytes), std::move(make), counted, 0});
    plan.bytes += counted;
}
}  // namespace

std::string input_stamp(CutRun& run, const std::string& path) {
    const std::string resolved = resolve_path(run, path);
    if (run.plan.at.count(file_key(run.checks, resolved)) != 0) return {};
    return file_stamp(resolved);
}

void plan_output(CutRun& run, const std::string& path, Bytes bytes, std::uint64_t pixels) {
    // Taken before bytes is moved from. A picture of 64000 pixels packed into 9000 bytes counts
    // 64000.
    const std::uint64_t counted = std::max<std::uint64_t>(bytes.size(), pixels);
    add_planned(run, path, std::move(bytes), nullptr, counted);
}

void plan_output_later(CutRun& run, const std::string& path, MakeBytes make, std::uint64_t counted) {
    add_planned(run, path, {}, std::move(make), counted);
}

void plan_text(CutRun& run, const std::string& path, const std::string& text) {
    if (path == "-") {
        plan_printing(run, text);
        return;
    }
    plan_output(run, path, Bytes(text.begin(), text.end()));
}

void plan_printing(CutRun& run, std::string text) { run.plan.printing += text; }

namespace {
// An output's bytes as its turn comes, or why they could not be made.
struct Made {
    Bytes bytes;
    std::string why;
};

// Outputs made ahead of the writing: about this many bytes of boxes, or outputs, at once.
constexpr std::uint64_t BATCH_BYTES = std::uint64_t{32} << 20;
constexpr std::size_t BATCH_OUTPUTS = 2048;

// Slot k of the result belongs to output from + k. Each worker fills only its own slots, so they
// need no lock; an output with ready bytes leaves its slot empty.
std::vector<Made> make_batch(const std::vector<Planned>& out, std::size_t from, std::size_t to) {
    std::vector<Made> made(to - from);
    const auto make_one = [&](std::size_t k) {
        const Planned& p = out[from + k];
        if (!p.make) return;
        // An exception that leaves a thread's function ends the program, so the reason is kept as
        // text and write_planned throws it when the output's turn comes.
        try {
            made[k].bytes = p.make();
        } catch (const Failure& f) {
            made[k].why = f.what();
        } catch (const std::bad_alloc&) {
            made[k].why = "not enough memory to make it";
        } catch (const std::exception& e) {
            made[k].why = e.what();
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({4, cores, made.size()});
    if (threads <= 1) {
        for (std::size_t k = 0; k < made.size(); ++k) make_one(k);
        return made;
    }
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Workers take turns by stride: with 3 threads, worker 1 makes outputs 1, 4, 7 and so
            // on of the batch.
            for (std::size_t k = t; k < made.size(); k += threads) make_one(k);
        });
    }
    for (std::thread& w : workers) w.join();
    return made;
}

Failure output_failure(const Plan& plan, const Planned& p, const std::string& why) {
    if (p.line == 0) return Failure(p.name, why);
    return Failure(plan.list + ":" + std::to_string(p.line), p.name + ": " + why);
}

std::size_t batch_end(const std::vector<Planned>& out, std::size_t from) {
    std::uint64_t bytes = 0;
    std::size_t to = from;
    // The first output is taken whatever its size, or one above 32 MiB would never be written.
    // With counts of 20, 10 and 5 MiB the batch ends after two, as 35 is over.
    while (to < out.size() && to - from < BATCH_OUTPUTS && (to == from || bytes + out[to].counted <= BATCH_BYTES)) {
        bytes += out[to].counted;
        ++to;
    }
    return to;
}
}  // namespace

void write_planned(CutRun& run, bool check_only) {
    Plan plan = std::move(run.plan);
    // Moving leaves plain numbers such as bytes behind, so the plan is reset as well; the run's
    // plan is then empty even if a write below throws.
    run.plan = Plan();
    if (check_only) return;
    const std::vector<Planned>& out = plan.outputs;
    const std::string& printing = plan.printing;
    OutputWriter writer(run.durable);
    // the next batch is made while this one is written, in order
    std::size_t from = 0;
    std::size_t to = batch_end(out, from);
    // Deferred, so the first batch is made on this thread when get is called; with no outputs it
    // never runs.
    std::future<std::vector<Made>> next = std::async(std::launch::deferred, make_batch, std::cref(out), from, to);
    while (from < out.size()) {
        std::vector<Made> made = next.get();
        const std::size_t after = batch_end(out, to);
        if (after > to) next = std::async(std::launch::async, make_batch, std::cref(out), to, after);
        for (std::size_t k = from; k < to; ++k) {
            const Planned& p = out[k];
            Made& m = made[k - from];
            if (!m.why.empty()) {
                // The next batch may still be reading the plan, which the throw destroys, so it is
                // waited for first.
                if (next.valid()) next.wait();
                throw output_failure(plan, p, m.why);
            }
            const Bytes& bytes = p.make ? m.bytes : p.bytes;
            const std::string why = writer.write(p.resolved, bytes.data(), bytes.size());
            if (!why.empty()) {
                if (next.valid()) next.wait();
                throw output_failure(plan, p, why);
            }
            // Swapping with an empty vector gives the memory back at once, which clear would not.
            Bytes().swap(m.bytes);
        }
        from = to;
        to = after;
    }
    const WriteFailure failed = writer.finish();
    if (failed.index < out.size()) throw output_failure(plan, out[failed.index], failed.why);
    // Comes last, so a command that fails to write leaves its planned text unprinted.
    std::fputs(printing.c_str(), stdout);
}
