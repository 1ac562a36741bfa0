/*
 * Runs a Behavior, an ordered list of functions, state machines and timers, one pass per frame,
 * and checks what each pass calls. Entries name their targets by number in global tables, which
 * the fixture fills before a test adds anything. The script functions write to a shared log: "b2"
 * is behavior function 2, and "s10:1" is state function 10 on its first run in that state, with 0
 * on later ones. The tests also cover changes made from inside a running pass, copies, and save
 * records, both whole and damaged.
 */
#include <gtest/gtest.h>

#include "engine/core/Behavior.h"
#include "engine/core/StateMachineTraverser.h"
#include "tests/core/ScriptFixture.h"

using namespace script_test;

namespace {

using V = std::vector<std::string>;

// Holds the tables the tests' entries refer to, and the helpers that turn passes into logs or
// frame numbers.
class BehaviorTest : public ScriptTest {
protected:
    // Three machines of two states each. State s of machine m calls state function 10 * m + s, so
    // "s21" in a log is the second state of machine 2.
    void SetUp() override {
        ScriptTest::SetUp();
        AllocateStateMachineTable(3);
        for (int m = 0; m < 3; ++m) {
            for (int s = 0; s < 2; ++s) StateMachineTable[m]->AddState(State(SF(10 * m + s), nullptr));
            StateMachineTable[m]->states[0].AddTransition(Transition(1, CF(m), 0));
        }
        // The values after the function are period, unit (0 for frames, 1 for milliseconds),
        // enabled and repeat. Timers 0 and 2 both take 3 frames, but only timer 0 starts again.
        AllocateTimerTable(3);
        *TimerTable[0] = Timer(BehaviorFunctionTable[7], 3, 0, 1, 1);
        *TimerTable[1] = Timer(BehaviorFunctionTable[8], 250, 1, 1, 1);
        *TimerTable[2] = Timer(BehaviorFunctionTable[9], 3, 0, 1, 0);
    }
    // The log is emptied first, so the result is what this one pass called.
    std::vector<std::string> Run(Behavior& b, node* owner = nullptr) {
        Log().clear();
        b.Run(owner);
        return Log();
    }
    // Frames until each call of the timer's function, over `frames` runs.
    std::vector<int> FiringFrames(Behavior& b, int frames) {
        // Any call at all counts as firing, so the behavior should hold nothing but the timer.
        std::vector<int> fired;
        for (int f = 1; f <= frames; ++f)
            if (!Run(b).empty()) fired.push_back(f);
        return fired;
    }
};

// The record is a count, then kind, number and enabled flag for each entry, with kind 0 a
// function, 1 a machine and 2 a timer. The count of 7 includes the entries that add nothing. An
// unknown kind has no number or flag after it; reading more there would put every later entry out
// of step, which the check for the end would show.
TEST_F(BehaviorTest, RecordAddsEachNumberOnceAndSkipsOtherKinds) {
    Record record;
    record.u32(7);
    record.u32(0).u32(5).u8(1);   // function 5
    record.u32(0).u32(5).u8(1);   // again: ignored
    record.u32(7);                // kind 7: four bytes, adds nothing
    record.u32(1).u32(2).u8(0);   // machine 2, disabled
    record.u32(0).u32(16).u8(1);  // beyond the function table: ignored
    record.u32(2).u32(0).u8(1);   // timer 0
    record.u32(0).u32(3).u8(1);   // function 3
    auto in = record.Reader();
    Behavior b;
    ASSERT_TRUE(b.ReadRecord(*in));
    EXPECT_TRUE(in->AtEnd());
    ASSERT_EQ(b.GetEntryCount(), 4);
    EXPECT_EQ(b.GetEntry(0)->GetNumber(), 5);
    EXPECT_EQ(b.GetEntry(1)->GetKind(), Bnode::kStateMachine);
    EXPECT_FALSE(b.GetEntry(1)->IsEnabled());
    EXPECT_EQ(b.GetEntry(2)->GetKind(), Bnode::kTimer);
    EXPECT_EQ(b.GetEntry(3)->GetNumber(), 3);
    // The map leads from a function's number to its place in the list: function 3 was the fourth
    // entry added, so its slot holds 3.
    EXPECT_EQ(b.GetMap(Bnode::kFunction)[3], 3);

    // Cut short inside the second entry: the first stays, nothing more is added.
    Record shortRecord;
    // Two entries are announced, but the second has only one byte of its four-byte number.
    shortRecord.u32(2).u32(0).u32(5).u8(1).u32(0).u8(3);
    auto cut = shortRecord.Reader();
    Behavior c;
    EXPECT_FALSE(c.ReadRecord(*cut));
    EXPECT_EQ(c.GetEntryCount(), 1);
}

TEST_F(BehaviorTest, EntriesOfMissingTablesAreIgnored) {
    // Machines and timers now have no table to be looked up in, while the function is refused for
    // its negative number.
    FreeDefinitionTables();
    Behavior b;
    b.AddStateMachine(0, 1);
    b.AddTimer(0, 1);
    b.AddFunction(-1, 1);
    EXPECT_EQ(b.GetEntryCount(), 0);
}

TEST_F(BehaviorTest, RunsEnabledEntriesInOrder) {
    Behavior b;
    b.AddFunction(2, 1);
    b.AddFunction(1, 0);
    b.AddStateMachine(1, 1);
    b.AddFunction(4, 1);
    // Function 1 is held but disabled, so it keeps its place without running.
    EXPECT_EQ(Run(b), V({"b2", "s10:1", "b4"}));
    ASSERT_TRUE(b.SetEntryEnabled(Bnode::kFunction, 1, true));
    ASSERT_TRUE(b.SetEntryEnabled(Bnode::kFunction, 2, false));
    // Function 6 was never added; enabling does not add it, and the result says so.
    EXPECT_FALSE(b.SetEntryEnabled(Bnode::kFunction, 6, true));
    EXPECT_EQ(Run(b), V({"b1", "s10:0", "b4"}));
}

TEST_F(BehaviorTest, EntriesAddedWhileRunningRunInTheSamePass) {
    // The action captures nothing, so it reaches the local behavior through a static pointer.
    static Behavior* target = nullptr;
    Behavior b;
    target = &b;
    // The timer's function appends many entries (the storage must not move
    // under the timer that is reloading), the last added function runs too.
    BehaviorActions()[7] = [](node*) {
        for (int f = 0; f < 7; ++f) target->AddFunction(f, 1);
    };
    b.AddTimer(0, 1);
    b.AddTimer(2, 1);
    EXPECT_EQ(Run(b), V{});
    EXPECT_EQ(Run(b), V{});
    // Both timers fire on the third pass. Timer 0 appends functions 0 to 6 behind timer 2, so "b9"
    // still comes before them, and the pass has to notice the longer list to reach them.
    EXPECT_EQ(Run(b), V({"b7", "b9", "b0", "b1", "b2", "b3", "b4", "b5", "b6"}));
    EXPECT_EQ(b.GetEntry(0)->GetTimer().counter, 3u);  // reloaded in place
    EXPECT_EQ(b.GetEntry(1)->GetTimer().counter, 0u);  // spent
}

// Milliseconds become frames as period * rate / 1000, rounded down: 250 * 60 / 1000 is 15, while
// 10 * 60 / 1000 is 0.6 and so 0. Most runs go on beyond the expected firing, to catch an extra
// one.
TEST_F(BehaviorTest, TimerFiringFrames) {
    struct Case {
        std::uint32_t period, unit, rate;
        std::uint8_t enabled;
        std::uint32_t repeat;
        int frames;
        std::vector<int> fired;
    };
    const std::vector<Case> cases = {
        {250, 1, 60, 1, 1, 31, {15, 30}},      // 250 ms at 60 fps: 15 frames
        {1000, 1, 60, 1, 1, 61, {60}},
        {500, 1, 60, 1, 1, 31, {30}},
        {1000, 1, 30, 1, 1, 61, {30, 60}},     // the current level's rate counts
        {10, 1, 60, 1, 1, 10, {}},             // 0 frames: never
        {250, 0, 60, 1, 1, 500, {250, 500}},   // frames stay frames
        {3, 0, 60, 1, 0, 12, {3}},             // not repeating: once
        {3, 0, 60, 0, 1, 12, {}},              // disabled timer
        {0, 0, 60, 1, 1, 5, {}},
    };
    static std::uint32_t rate = 60;
    // The source reads the static variable at each call, so a case changes the rate just by
    // assigning it.
    SetFrameRateSource([] { return rate; });
    for (const Case& c : cases) {
        *TimerTable[1] = Timer(BehaviorFunctionTable[8], c.period, c.unit, c.enabled, c.repeat);
        rate = c.rate;
        Behavior b;
        b.AddTimer(1, 1);
        EXPECT_EQ(FiringFrames(b, c.frames), c.fired) << c.period << " " << c.unit << " " << c.rate;
    }
    Behavior disabledEntry;
    disabledEntry.AddTimer(0, 0);
    EXPECT_EQ(FiringFrames(disabledEntry, 10), std::vector<int>{});
    // A disabled entry does not count down either: after ten passes the counter still holds its
    // full 3 frames.
    EXPECT_EQ(disabledEntry.GetEntry(0)->GetTimer().counter, 3u);
}

TEST_F(BehaviorTest, AssignmentWhileRunningOrToItselfChangesNothing) {
    static Behavior* target = nullptr;
    static Behavior* other = nullptr;
    Behavior b, o;
    o.AddFunction(9, 1);
    target = &b;
    other = &o;
    BehaviorActions()[1] = [](node*) { *target = *other; };
    b.AddFunction(1, 1);
    // A second entry, to show that the pass carries on over the old list after the refused
    // assignment.
    b.AddFunction(2, 1);
    EXPECT_EQ(Run(b), V({"b1", "b2"}));
    EXPECT_EQ(b.GetEntryCount(), 2);
    b = b;
    EXPECT_EQ(b.GetEntryCount(), 2);
    BehaviorActions()[1] = nullptr;
    // Outside a pass the same assignment goes through and replaces both entries.
    b = o;
    EXPECT_EQ(Run(b), V({"b9"}));
}

TEST_F(BehaviorTest, CopiesOwnTheirTraversers) {
    Behavior b;
    b.AddStateMachine(0, 1);
    // Uses up the first run of the state, so that the original's later "s0:0" shows it was neither
    // moved nor restarted by the change to the copy.
    Run(b);
    Behavior copy(b);
    ASSERT_NE(copy.GetEntry(0)->GetTraverser(), b.GetEntry(0)->GetTraverser());
    copy.SetStateMachineState(0, 1);
    EXPECT_EQ(Run(copy), V({"s1:1"}));
    EXPECT_EQ(Run(b), V({"s0:0"}));
}

TEST_F(BehaviorTest, SetStateMachineStateReachesOnlyHeldMachines) {
    Behavior b;
    b.AddStateMachine(1, 1);
    // After this pass a restarted state would log 1 again, so the "s10:0" below rules out a
    // restart as well as a move.
    Run(b);
    b.SetStateMachineState(0, 1);   // not held
    b.SetStateMachineState(3, 1);   // beyond the table
    b.SetStateMachineState(-1, 1);
    b.SetStateMachineState(1, 2);   // no such state
    EXPECT_EQ(Run(b), V({"s10:0"}));
    b.SetStateMachineState(1, 1);
    EXPECT_EQ(Run(b), V({"s11:1"}));
}

// Two passes leave the 3-frame timer one short of firing. The next pass of the loaded copy must
// fire it along with the original, which a counter reset by loading would not do.
TEST_F(BehaviorTest, SaveAndLoadRoundTripContinuesTheRun) {
    Behavior b;
    b.AddFunction(3, 1);
    b.AddStateMachine(2, 1);
    b.AddTimer(0, 1);
    b.AddFunction(4, 0);
    Run(b);
    Run(b);
    const auto bytes = Bytes([&](Stream& s) { b.Save(s); });
    Behavior loaded;
    auto in = Reader(bytes);
    loaded.Load(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_TRUE(in->AtEnd());
    EXPECT_EQ(Bytes([&](Stream& s) { loaded.Save(s); }), bytes);
    // The timer's function was stored by index and resolves back.
    EXPECT_EQ(loaded.GetEntry(2)->GetTimer().function, BehaviorFunctionTable[7]);
    EXPECT_EQ(Run(loaded), Run(b));
    loaded.SetStateMachineState(2, 1);
    EXPECT_EQ(Run(loaded), V({"b3", "s21:1"}));
}

// Each case damages one field of a good record. The load has to check entries and maps against
// each other, and on failure leave an empty list that can still be run.
TEST_F(BehaviorTest, SaveRecordsThatDoNotFitFailAndLeaveItEmpty) {
    Behavior good;
    good.AddFunction(3, 1);
    good.AddStateMachine(0, 1);
    good.AddTimer(0, 1);
    const auto bytes = Bytes([&](Stream& s) { good.Save(s); });
    // Layout: count, function entry (4+1+4), machine entry (4+1+4 + reference),
    // timer entry (4+1+4+21), then the maps.
    const std::size_t mapsAt = bytes.size() - (4 + 16 * 4) - (4 + 3 * 4) - (4 + 3 * 4);
    auto patched = [&](std::size_t at, std::uint32_t v) {
        auto b = bytes;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
    };
    // Function 3 is entry 0 and machine 0 is entry 1, so a 1 in this slot is in range but leads to
    // an entry of the wrong kind.
    const std::size_t functionMap3 = mapsAt + 4 + 3 * 4;
    const std::size_t machineMap0 = mapsAt + 4 + 16 * 4 + 4;
    const std::vector<Case> cases = {
        {"function map slot points at the machine entry", patched(functionMap3, 1)},
        {"function map slot points past the entries", patched(functionMap3, 99)},
        {"machine map loses its entry", patched(machineMap0, 0xFFFFFFFFu)},
        {"entry of an unknown kind", patched(4 + 4 + 1, 5)},
        {"function number beyond its map", patched(4, 40)},
        {"map count beyond the data", patched(mapsAt, 0x10000000u)},
        {"entry count beyond the data", patched(0, 0x10000000u)},
    };
    for (const Case& c : cases) {
        Behavior b;
        // An entry from before the load, so that an empty list afterwards shows it was cleared and
        // not just left alone.
        b.AddFunction(1, 1);
        auto in = Reader(c.data);
        b.Load(*in);
        EXPECT_TRUE(in->Failed()) << c.what;
        EXPECT_EQ(b.GetEntryCount(), 0) << c.what;
        EXPECT_EQ(Run(b), V{}) << c.what;
    }
    // Every shorter length must fail, wherever the data stops, and the behavior must still stand a
    // pass afterwards.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        Behavior b;
        auto in = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(cut));
        b.Load(*in);
        EXPECT_TRUE(in->Failed()) << cut;
        b.Run(nullptr);
    }
}

TEST_F(BehaviorTest, TwoEntriesCannotOwnOneTraverser) {
    Behavior b;
    b.AddStateMachine(0, 1);
    b.AddStateMachine(1, 1);
    auto bytes = Bytes([&](Stream& s) { b.Save(s); });
    // The second entry's reference repeats the first one's identifier and drops
    // its data: a back-reference to a traverser the first entry owns.
    const std::size_t first = 4 + 4 + 1 + 4;  // first reference
    // 53 bytes in all. With the first reference at 13, the second entry starts at 66 and its own
    // reference fills 75 to 128.
    const std::size_t recordBytes = 36 + 4 + 4 + 4 + 1 + 4;  // head + record + null nested
    std::vector<unsigned char> shared(bytes.begin(), bytes.begin() + first + recordBytes);
    const std::size_t secondEntry = first + recordBytes;
    shared.insert(shared.end(), bytes.begin() + secondEntry, bytes.begin() + secondEntry + 9);
    // Only the 36 bytes of the first reference's head go in here. The second entry keeps its
    // number, flag and kind, but now names the first one's traverser; accepting it would give one
    // object two owners.
    shared.insert(shared.end(), bytes.begin() + first, bytes.begin() + first + 36);
    shared.insert(shared.end(), bytes.begin() + secondEntry + 9 + recordBytes, bytes.end());
    Behavior loaded;
    auto in = Reader(shared);
    loaded.Load(*in);
    EXPECT_TRUE(in->Failed());
    EXPECT_EQ(loaded.GetEntryCount(), 0);
}

// A load would replace the list that the pass is walking. It is refused by failing the stream, and
// function 2 still runs from the old list.
TEST_F(BehaviorTest, LoadWhileRunningIsRefused) {
    static Behavior* target = nullptr;
    static Stream* source = nullptr;
    Behavior other;
    other.AddFunction(5, 1);
    const auto bytes = Bytes([&](Stream& s) { other.Save(s); });
    auto in = Reader(bytes);
    Behavior b;
    target = &b;
    source = in.get();
    BehaviorActions()[1] = [](node*) { target->Load(*source); };
    b.AddFunction(1, 1);
    b.AddFunction(2, 1);
    EXPECT_EQ(Run(b), V({"b1", "b2"}));
    EXPECT_TRUE(in->Failed());
}

}  // namespace
