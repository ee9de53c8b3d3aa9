#include "platform/host_support/key_tracker.h"

#include <algorithm>
#include <climits>

namespace {
constexpr std::uint8_t PC_F12 = 0x58;

// The grey arrows and the keypad's 8, 2, 4 and 6 share their codes.
bool is_arrow(const PcKey& pc) {
    return pc.code == 0x48 || pc.code == 0x50 || pc.code == 0x4B || pc.code == 0x4D;
}

bool is_shift(const PcKey& pc) {
    return !pc.extended && (pc.code == PC_LEFT_SHIFT || pc.code == PC_RIGHT_SHIFT);
}

void post(const PcKey& pc, bool down, std::vector<std::uint8_t>& out) {
    std::uint8_t bytes[2];
    out.insert(out.end(), bytes, bytes + pc_key_bytes(pc, down, bytes));
}
}  // namespace

bool KeyTracker::shift_down() const {
    for (const auto& [id, h] : held_) {
        if (!h.released && is_shift(h.pc)) return true;
    }
    return false;
}

KeyTracker::Result KeyTracker::key(int id, const PcKey* pc_now, bool down, bool repeat, bool host_key,
                                   KeyMoment at) {
    Result result;
    if (pc_now != nullptr && pc_now->code == PC_F12 && !pc_now->extended) {
        if (down && !repeat) result.action = Action::save_shot;
        return result;
    }
    auto held = held_.find(id);
    if (down && held != held_.end() && held->second.released) {
        // Pressed again before a frame saw the last press: that break goes first.
        post(held->second.pc, false, result.bytes);
        held_.erase(held);
        held = held_.end();
    }
    if (down && !repeat && host_key && held == held_.end()) {
        kept_back_.insert(id);
        result.action = Action::host_key;
        return result;
    }
    if (kept_back_.count(id) != 0) {
        if (!down) kept_back_.erase(id);
        return result;
    }
    if (held != held_.end() && held->second.stepping) {
        if (!down) held_.erase(held);  // its last step ends by itself
        return result;
    }
    PcKey pc;
    if (held != held_.end()) {
        pc = held->second.pc;  // a repeat, or the layout changed under the key: the same code
    } else if (!down || pc_now == nullptr) {
        return result;  // an up whose down came before the host had the keyboard
    } else {
        pc = *pc_now;
    }
    if (down && held == held_.end() && is_arrow(pc) && shift_down()) {
        held_[id] = {pc, at.frames, false, true, at.now + TYPEMATIC_DELAY};
        steps_.push_back(pc);
        return result;
    }
    result.action = Action::post;
    if (!down) {
        if (held->second.make_frame < at.frames) {
            post(pc, false, result.bytes);
            held_.erase(held);
        } else {
            held->second.released = true;  // a tap between two frames: due() breaks it
            result.action = Action::none;
        }
        return result;
    }
    post(pc, true, result.bytes);
    if (held == held_.end()) held_[id] = {pc, at.frames, false, false, 0};
    return result;
}

std::vector<std::uint8_t> KeyTracker::due(KeyMoment at) {
    std::vector<std::uint8_t> out;
    for (auto it = held_.begin(); it != held_.end();) {
        Held& h = it->second;
        if (h.released && h.make_frame < at.frames) {
            post(h.pc, false, out);
            it = held_.erase(it);
            continue;
        }
        // Held on with Shift: one more step at the typematic rate, unless the
        // frames have fallen behind the steps already asked for.
        if (h.stepping && at.now >= h.next_repeat) {
            if (shift_down() && steps_.empty() && !step_down_) steps_.push_back(h.pc);
            h.next_repeat = std::max(h.next_repeat + TYPEMATIC_PERIOD, at.now + 1);
        }
        ++it;
    }
    if (step_down_ && at.frames >= step_ready_frame_) {
        post(step_key_, false, out);
        step_down_ = false;
        step_ready_frame_ = at.frames + 1;  // a frame with the arrow up between steps
    }
    if (!step_down_ && !steps_.empty() && at.frames >= step_ready_frame_) {
        step_key_ = steps_.front();
        steps_.pop_front();
        post(step_key_, true, out);
        step_down_ = true;
        step_ready_frame_ = at.frames + 1;
    }
    return out;
}

MachineTime KeyTracker::next_due() const {
    MachineTime next = INT64_MAX;
    for (const auto& [id, h] : held_) {
        if (h.stepping) next = std::min(next, h.next_repeat);
    }
    return next;
}

std::vector<std::uint8_t> KeyTracker::release_all() {
    std::vector<std::uint8_t> out;
    for (const auto& [id, h] : held_) {
        if (!h.stepping) post(h.pc, false, out);
    }
    if (step_down_) post(step_key_, false, out);
    held_.clear();
    kept_back_.clear();
    steps_.clear();
    step_down_ = false;
    return out;
}
