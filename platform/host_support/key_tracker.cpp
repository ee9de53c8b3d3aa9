#include "platform/host_support/key_tracker.h"

#include <algorithm>
#include <climits>

namespace {
constexpr std::uint8_t PC_F12 = 0x58;
constexpr MachineTime REFRESH = SECOND / REFRESH_HZ;

// The grey arrows and the keypad's 8, 2, 4 and 6 share their codes.
bool is_arrow(const PcKey& pc) {
    return pc.code == 0x48 || pc.code == 0x50 || pc.code == 0x4B || pc.code == 0x4D;
}

bool is_shift(const PcKey& pc) {
    return !pc.extended && (pc.code == PC_LEFT_SHIFT || pc.code == PC_RIGHT_SHIFT);
}

void post(const PcKey& pc, bool down, KeyStep& step) {
    std::uint8_t bytes[2];
    step.bytes.insert(step.bytes.end(), bytes, bytes + pc_key_bytes(pc, down, bytes));
}

bool shift_down(const KeyState& s) {
    return std::any_of(s.held.begin(), s.held.end(),
                       [](const auto& entry) { return !entry.second.released && is_shift(entry.second.pc); });
}

using HeldAt = std::map<int, KeyState::Held>::iterator;

// A key comes up: its break goes now if a pass has seen its make, or waits until one has.
void let_go(KeyStep& step, HeldAt held, MachineTime now) {
    if (now >= held->second.break_due) {
        post(held->second.pc, false, step);
        step.state.held.erase(held);
    } else {
        held->second.released = true;
    }
}

// A key event goes to the first of the rules below that takes it.
using KeyRule = bool (*)(KeyStep& step, const KeyInput& in);

// F12 is the host's shot, never the machine's.
bool shot_key(KeyStep& step, const KeyInput& in) {
    if (!in.pc || in.pc->code != PC_F12 || in.pc->extended) return false;
    if (in.down && !in.repeat) step.action = KeyAction::save_shot;
    return true;
}

// A fresh press of a host key is the host's; the key is kept back until it comes up.
bool host_key_press(KeyStep& step, const KeyInput& in) {
    KeyState& s = step.state;
    if (!in.down || in.repeat || !in.host_key || s.held.count(in.id) != 0) return false;
    s.kept_back.insert(in.id);
    step.action = KeyAction::host_key;
    return true;
}

bool kept_back_key(KeyStep& step, const KeyInput& in) {
    KeyState& s = step.state;
    if (s.kept_back.count(in.id) == 0) return false;
    if (!in.down) s.kept_back.erase(in.id);
    return true;
}

// A stepping arrow's steps are the tracker's: its repeats send nothing, and at its up
// the step under way ends by itself.
bool stepping_arrow(KeyStep& step, const KeyInput& in) {
    KeyState& s = step.state;
    const auto held = s.held.find(in.id);
    if (held == s.held.end() || !held->second.stepping) return false;
    if (!in.down) s.held.erase(held);
    return true;
}

// An up whose down came before the host had the keyboard, or a key with no code.
bool not_the_machines(KeyStep& step, const KeyInput& in) {
    return step.state.held.count(in.id) == 0 && (!in.down || !in.pc);
}

// An arrow pressed with Shift down is a step, made at the next time point.
bool step_press(KeyStep& step, const KeyInput& in) {
    KeyState& s = step.state;
    if (s.held.count(in.id) != 0 || !is_arrow(*in.pc) || !shift_down(s)) return false;
    s.held[in.id] = {*in.pc, 0, false, true, in.now + TYPEMATIC_DELAY};
    if (!s.step_down && s.steps.empty()) s.step_ready = std::max(s.step_ready, in.now);
    s.steps.push_back(*in.pc);
    return true;
}

bool key_up(KeyStep& step, const KeyInput& in) {
    if (in.down) return false;
    let_go(step, step.state.held.find(in.id), in.now);
    if (!step.bytes.empty()) step.action = KeyAction::post;
    return true;
}

// A press, or a repeat: the make, with the code the press sent even if the layout
// changed under the key.
bool key_down(KeyStep& step, const KeyInput& in) {
    KeyState& s = step.state;
    const auto held = s.held.find(in.id);
    const PcKey pc = held != s.held.end() ? held->second.pc : *in.pc;
    step.action = KeyAction::post;
    post(pc, true, step);
    if (held == s.held.end()) s.held[in.id] = {pc, break_due(in.now), false, false, 0};
    return true;
}

constexpr KeyRule KEY_RULES[] = {shot_key,         host_key_press, kept_back_key, stepping_arrow,
                                 not_the_machines, step_press,     key_up,        key_down};

void key_event(KeyStep& step, const KeyInput& in) {
    // Pressed again before its last break went: that break goes first, and the press
    // is a fresh one.
    const auto held = step.state.held.find(in.id);
    if (in.down && held != step.state.held.end() && held->second.released) {
        post(held->second.pc, false, step);
        step.state.held.erase(held);
    }
    for (const KeyRule rule : KEY_RULES) {
        if (rule(step, in)) return;
    }
}

void time_passes(KeyStep& step, MachineTime now) {
    KeyState& s = step.state;
    for (auto it = s.held.begin(); it != s.held.end();) {
        KeyState::Held& h = it->second;
        if (h.released && now >= h.break_due) {
            post(h.pc, false, step);
            it = s.held.erase(it);
            continue;
        }
        // Held on with Shift: one more step at the typematic rate, unless the
        // steps asked for are not all made yet.
        if (h.stepping && now >= h.next_repeat) {
            if (shift_down(s) && s.steps.empty() && !s.step_down) s.steps.push_back(h.pc);
            h.next_repeat = std::max(h.next_repeat + TYPEMATIC_PERIOD, now + 1);
        }
        ++it;
    }
    if (s.step_down && now >= s.step_ready) {
        post(s.step_key, false, step);
        s.step_down = false;
        s.step_ready = break_due(now);  // a pass with the arrow up between steps
    }
    if (!s.step_down && !s.steps.empty() && now >= s.step_ready) {
        s.step_key = s.steps.front();
        s.steps.pop_front();
        post(s.step_key, true, step);
        s.step_down = true;
        s.step_ready = break_due(now);
    }
}

// Every key comes up as if let go now; steps not made yet are dropped, and the one
// under way ends by itself.
void release_all(KeyStep& step, MachineTime now) {
    KeyState& s = step.state;
    for (auto it = s.held.begin(); it != s.held.end();) {
        const auto next = std::next(it);
        if (it->second.stepping) {
            s.held.erase(it);
        } else {
            let_go(step, it, now);
        }
        it = next;
    }
    s.kept_back.clear();
    s.steps.clear();
}
}  // namespace

MachineTime break_due(MachineTime make) {
    std::int64_t n = make / SECOND * REFRESH_HZ + make % SECOND * REFRESH_HZ / SECOND;
    while (refresh_time(n) < make) ++n;
    return std::max(make + REFRESH, refresh_time(n) + 1);
}

KeyStep next_key_state(KeyState state, const KeyInput& input) {
    KeyStep step;
    step.state = std::move(state);
    switch (input.kind) {
        case KeyInput::Kind::key: key_event(step, input); break;
        case KeyInput::Kind::time: time_passes(step, input.now); break;
        case KeyInput::Kind::release_all: release_all(step, input.now); break;
    }
    return step;
}

MachineTime next_key_deadline(const KeyState& s) {
    MachineTime next = INT64_MAX;
    for (const auto& [id, h] : s.held) {
        if (h.stepping) next = std::min(next, h.next_repeat);
        if (h.released) next = std::min(next, h.break_due);
    }
    if (s.step_down || !s.steps.empty()) next = std::min(next, s.step_ready);
    return next;
}

KeyTracker::Result KeyTracker::apply(const KeyInput& input) {
    KeyStep step = next_key_state(std::move(state_), input);
    state_ = std::move(step.state);
    return {step.action, std::move(step.bytes)};
}

KeyTracker::Result KeyTracker::key(int id, const PcKey* pc, bool down, bool repeat, bool host_key,
                                   MachineTime now) {
    KeyInput input;
    input.kind = KeyInput::Kind::key;
    input.now = now;
    input.id = id;
    if (pc != nullptr) input.pc = *pc;
    input.down = down;
    input.repeat = repeat;
    input.host_key = host_key;
    return apply(input);
}

std::vector<std::uint8_t> KeyTracker::due(MachineTime now) {
    KeyInput input;
    input.now = now;
    return apply(input).bytes;
}

std::vector<std::uint8_t> KeyTracker::release_all(MachineTime now) {
    KeyInput input;
    input.kind = KeyInput::Kind::release_all;
    input.now = now;
    return apply(input).bytes;
}
