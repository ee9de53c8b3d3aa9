// The key tracker's rules, one row each: from what came before, one input, and
// what goes to the keyboard controller then. And the hold of a tap's break, against
// the refreshes at which the program's passes read the keys.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/host_support/key_tracker.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t E0 = 0xE0;
// The division is between whole nanoseconds, so the fraction is dropped: a second over 70 gives
// 14,285,714 ns, a little short of the true period. The bounds in the last test allow for that.
constexpr MachineTime REFRESH = SECOND / REFRESH_HZ;  // 14.29 ms

struct NamedKey {
    const char* name;
    // The code is the make code, and the flag marks a grey key, whose bytes follow E0h. The break
    // is the same code with its top bit set: S makes 1Fh and breaks 9Fh, Right makes E0h 4Dh and
    // breaks E0h CDh.
    PcKey pc;
};
// A key's place in this table serves as its id in the inputs, so names must be unique here and the
// rules must spell them exactly as they stand.
constexpr NamedKey KEYS[] = {
    {"S", {0x1F, false}},     {"Right", {0x4D, true}}, {"Down", {0x50, true}}, {"Shift", {0x2A, false}},
    {"Enter", {0x1C, false}}, {"F12", {0x58, false}},  {"Alt", {0x38, false}}, {"X", {0x2D, false}},
    {"Media", {0, false}},  // a key with no single code
};

// Builds one key event by name. A down and an up made from the same name carry the same id, which
// is what ties them together across a rule's inputs. A name not found in the table leaves both the
// id and the code at their defaults.
KeyInput key(const std::string& name, bool down, MachineTime now, bool repeat = false, bool host_key = false) {
    KeyInput in;
    in.kind = KeyInput::Kind::key;
    in.now = now;
    for (std::size_t i = 0; i < std::size(KEYS); ++i) {
        if (name == KEYS[i].name) {
            in.id = static_cast<int>(i);
            // A code of 0 stands for no code at all, so Media gets its id but in.pc stays at its
            // default.
            if (KEYS[i].pc.code != 0) in.pc = KEYS[i].pc;
        }
    }
    in.down = down;
    in.repeat = repeat;
    in.host_key = host_key;
    return in;
}
KeyInput down(const std::string& name, MachineTime now) { return key(name, true, now); }
KeyInput up(const std::string& name, MachineTime now) { return key(name, false, now); }
// A host's auto-repeat is a down with the repeat flag set, not a kind of its own.
KeyInput repeat(const std::string& name, MachineTime now) { return key(name, true, now, true); }
KeyInput host_down(const std::string& name, MachineTime now) { return key(name, true, now, false, true); }
// An input that brings only the time, with no key set. The rules use it to let a held-back break
// or a step come due.
KeyInput at(MachineTime now) {
    KeyInput in;
    in.now = now;
    return in;
}
// Names no key, since it concerns whichever keys the state still has down.
KeyInput release_all(MachineTime now) {
    KeyInput in;
    in.kind = KeyInput::Kind::release_all;
    in.now = now;
    return in;
}

// One row of the table: the state is built by replaying the earlier inputs, then a single input is
// judged by its bytes, its action and the deadline it leaves.
struct Rule {
    const char* name;
    std::vector<KeyInput> before;  // what came first, whatever it sent
    KeyInput input;
    Bytes bytes;
    // Checked apart from the bytes, as one does not follow from the other: a key event that sends
    // bytes gives post, while bytes sent at a time point or on losing the keys come with none.
    KeyAction action;
    // Left out of a row, it demands that nothing is waiting: no held-back break and no step.
    MachineTime deadline = INT64_MAX;  // next_key_deadline afterwards
};

using A = KeyAction;
}  // namespace

TEST(KeyTracker, EachRuleOnItsOwn) {
    const MachineTime t = 1000 * MS;  // on a refresh: 70 of them a second
    // The earliest time at which a key made at t may break. An up at t + 2 ms therefore sends
    // nothing and leaves this as the deadline, hold - 1 is still too soon, and at hold itself 9Fh
    // goes out.
    const MachineTime hold = break_due(t);
    // The Shift+arrow rows build on one another. The arrow's down at t + SECOND sends nothing but
    // sets a deadline of that same moment; the time point then sends E0h 4Dh, the one at
    // break_due(t + SECOND) sends E0h CDh, and the next step waits until TYPEMATIC_DELAY after the
    // first make.
    const Rule rules[] = {
        {"a make goes at once", {}, down("S", t), {0x1F}, A::post},
        {"a repeat sends the make again", {down("S", t)}, repeat("S", t + 300 * MS), {0x1F}, A::post},
        {"a grey key comes after E0h", {}, down("Right", t), {E0, 0x4D}, A::post},
        {"an up a refresh after the make breaks at once", {down("S", t)}, up("S", hold), {0x9F}, A::post},
        {"an up within a refresh of the make is held back", {down("S", t)}, up("S", t + 2 * MS), {}, A::none, hold},
        {"the held-back break waits out its refresh",
         {down("S", t), up("S", t + 2 * MS)}, at(hold - 1), {}, A::none, hold},
        {"the held-back break goes a refresh after the make, frame or no frame",
         {down("S", t), up("S", t + 2 * MS)}, at(hold), {0x9F}, A::none},
        {"pressed again before its break went: the break goes first",
         {down("S", t), up("S", t + MS)}, down("S", t + 2 * MS), {0x9F, 0x1F}, A::post},
        {"a held key breaks with the code it made", {down("S", t)}, up("S", t + SECOND), {0x9F}, A::post},
        {"an up whose down came before the host had the keys is dropped", {}, up("S", t), {}, A::none},
        {"a key with no code is dropped", {}, down("Media", t), {}, A::none},
        {"F12 is a shot, never a code", {}, down("F12", t), {}, A::save_shot},
        {"F12's repeat is no second shot", {down("F12", t)}, repeat("F12", t + 300 * MS), {}, A::none},
        {"F12's up sends nothing", {down("F12", t)}, up("F12", t + SECOND), {}, A::none},
        {"a host key's press is the host's", {down("Alt", t)}, host_down("Enter", t + SECOND), {}, A::host_key},
        {"a host key stays kept back while down",
         {host_down("Enter", t)}, repeat("Enter", t + SECOND), {}, A::none},
        {"a host key's up is dropped", {host_down("Enter", t)}, up("Enter", t + SECOND), {}, A::none},
        {"after its up, the key is the machine's again",
         {host_down("Enter", t), up("Enter", t + SECOND)}, down("Enter", t + 2 * SECOND), {0x1C}, A::post},
        {"a key already down stays the machine's when its host combination comes",
         {down("Enter", t)}, key("Enter", true, t + SECOND, true, true), {0x1C}, A::post},
        {"Shift goes to the machine", {}, down("Shift", t), {0x2A}, A::post},
        {"Shift+arrow: the arrow's down is a step, made at the next time point",
         {down("Shift", t)}, down("Right", t + SECOND), {}, A::none, t + SECOND},
        {"a step's make", {down("Shift", t), down("Right", t + SECOND)}, at(t + SECOND), {E0, 0x4D}, A::none,
         break_due(t + SECOND)},
        {"a step's break, a refresh on, though the arrow is still down",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND)}, at(break_due(t + SECOND)),
         {E0, 0xCD}, A::none, t + SECOND + TYPEMATIC_DELAY},
        {"the host's repeat of a stepping arrow is not a step",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND), at(break_due(t + SECOND))},
         repeat("Right", t + SECOND + 100 * MS), {}, A::none, t + SECOND + TYPEMATIC_DELAY},
        {"Shift+arrow tapped between two time points is still a step",
         {down("Shift", t), down("Right", t + SECOND), up("Right", t + SECOND)}, at(t + SECOND), {E0, 0x4D},
         A::none, break_due(t + SECOND)},
        {"a stepping arrow's up sends nothing: its step ends by itself",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND)}, up("Right", t + SECOND + MS), {}, A::none,
         break_due(t + SECOND)},
        {"held with Shift, the next step after the typematic delay",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND), at(break_due(t + SECOND))},
         at(t + SECOND + TYPEMATIC_DELAY), {E0, 0x4D}, A::none, break_due(t + SECOND + TYPEMATIC_DELAY)},
        {"steps asked for quicker than they are made wait a refresh with the arrow up",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND), up("Right", t + SECOND + MS),
          down("Right", t + SECOND + 2 * MS), at(break_due(t + SECOND))},
         at(break_due(t + SECOND) + MS), {}, A::none, break_due(break_due(t + SECOND))},
        {"Shift let go: the held arrow steps no more",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND), at(break_due(t + SECOND)),
          up("Shift", t + SECOND + 100 * MS)},
         at(t + SECOND + TYPEMATIC_DELAY), {}, A::none, t + SECOND + TYPEMATIC_DELAY + TYPEMATIC_PERIOD},
        {"an arrow without Shift is a plain key", {}, down("Right", t), {E0, 0x4D}, A::post},
        {"losing the keys: a key held long comes up at once", {down("S", t)}, release_all(hold), {0x9F}, A::none},
        {"losing the keys: a tap just made keeps its refresh",
         {down("S", t)}, release_all(t + MS), {}, A::none, hold},
        {"losing the keys: every key down comes up, each once",
         {down("Alt", t), down("X", t), down("Right", t)}, release_all(hold), {E0, 0xCD, 0xB8, 0xAD}, A::none},
        {"losing the keys: its ups that follow are dropped", {down("S", t), release_all(hold)}, up("S", hold), {},
         A::none},
        {"losing the keys drops a host key's keeping back",
         {host_down("Enter", t), release_all(t + SECOND)}, down("Enter", t + 2 * SECOND), {0x1C}, A::post},
        {"losing the keys drops the steps not made yet, and ends the one under way by itself",
         {down("Shift", t), down("Right", t + SECOND), at(t + SECOND), up("Right", t + SECOND + MS),
          down("Right", t + SECOND + 2 * MS), release_all(t + SECOND + 3 * MS)},
         at(break_due(t + SECOND)), {E0, 0xCD}, A::none},
    };
    for (const Rule& rule : rules) {
        // A fresh state for each row, so no key left down by one rule reaches the next.
        KeyState state;
        // Only the state is carried forward; the bytes and actions of these inputs are dropped,
        // being the business of other rows.
        for (const KeyInput& in : rule.before) state = next_key_state(state, in).state;
        const KeyStep step = next_key_state(state, rule.input);
        EXPECT_EQ(step.bytes, rule.bytes) << rule.name;
        EXPECT_EQ(step.action, rule.action) << rule.name;
        // The deadline is read from the state after the judged input, not from the one that went
        // into it.
        EXPECT_EQ(next_key_deadline(step.state), rule.deadline) << rule.name;
    }
}

// A pass of the program reads the keys just after each refresh, once the bytes due
// then are in. So a key is seen in every pass whose refresh r has make <= r < break.
TEST(KeyTracker, AHeldBackBreakLetsExactlyOnePassSeeTheKey) {
    // Three seconds of refreshes, because the period is no whole number of nanoseconds and the
    // rounding differs from one refresh to another.
    for (std::int64_t n = 0; n < 3 * REFRESH_HZ; ++n) {
        const MachineTime r = refresh_time(n);
        // Measured between the two refreshes rather than taken as REFRESH, so that gap - 1 is the
        // last nanosecond before the next one however the times are rounded.
        const MachineTime gap = refresh_time(n + 1) - r;
        // On the refresh, just after it, midway, and just before the next. Offset 0 must be seen
        // by pass n itself; the other three come too late for it and must be seen by pass n + 1
        // alone.
        for (const MachineTime offset : {MachineTime{0}, MachineTime{1}, gap / 2, gap - 1}) {
            const MachineTime make = r + offset;
            const MachineTime brk = break_due(make);
            int passes = 0;
            // Each comparison adds 0 or 1. Passes before n cannot count, as the make is not
            // earlier than r, and going on to n + 3 reaches well past the break, so a key held too
            // long would show as 2.
            for (std::int64_t k = n; k < n + 4; ++k) passes += make <= refresh_time(k) && refresh_time(k) < brk;
            EXPECT_EQ(passes, 1) << "a make at " << make << " ns, its break at " << brk;
            // A shorter hold could fall wholly between two refreshes, and no pass would see the
            // tap.
            EXPECT_GE(brk - make, REFRESH) << "a make at " << make << " ns";
            // One nanosecond more than REFRESH is the period rounded up instead of down,
            // 14,285,715 ns. Anything longer could stretch over two refreshes and make one tap
            // count twice.
            EXPECT_LE(brk - make, REFRESH + 1) << "a make at " << make << " ns";
        }
    }
}
