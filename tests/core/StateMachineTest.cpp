/*
 * Checks how a traverser runs a state machine: which state it enters, which transition it takes
 * and what value the state function receives. A test adds states and transitions to machines in
 * the global table, steps a traverser and compares the logged calls, where "s2:1" means function 2
 * on entry and "s2:0" the same function on a later update. Nested machines run through a chain of
 * traversers owned by the outer one. Further tests copy, save and load such chains, and read
 * machines from game-file records.
 */
#include <gtest/gtest.h>

#include "engine/core/StateMachine.h"
#include "engine/core/StateMachineTraverser.h"
#include "tests/core/ScriptFixture.h"

using namespace script_test;

namespace {

class StateMachineTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Unlike the path table, these slots hold machines from the start, so tests fill them in
        // place through M with 0 to 3.
        AllocateStateMachineTable(4);
    }
    StateMachine& M(int i) { return *StateMachineTable[i]; }
    // Machine i with `count` states, state s calling state function base + s.
    void Plain(int i, int count, int base = 0) {
        // Different bases keep machines apart in the log: with base 10, state 1 of machine 1 shows
        // as "s11". The sum has to stay below 32, the number of state functions.
        for (int s = 0; s < count; ++s) M(i).AddState(State(SF(base + s), nullptr));
    }
    std::vector<std::string> Step(StateMachineTraverser& t, node* owner = nullptr) {
        // Clearing first limits the result to this one update. The log is returned by value, so a
        // later step does not alter it.
        Log().clear();
        t.Update(owner);
        return Log();
    }
};

using V = std::vector<std::string>;

TEST_F(StateMachineTest, FirstUpdateEntersInitialStateWithoutTestingTransitions) {
    Plain(0, 4);
    M(0).states[2].AddTransition(Transition(3, CF(0), 0));
    ASSERT_TRUE(M(0).SetInitialState(2));
    StateMachineTraverser t(&M(0));
    // The condition already holds on the first update, yet state 2 runs and the call count stays
    // 0. The answer is then withdrawn so that the second update tests the transition without
    // leaving.
    ConditionAnswers()[0] = true;
    EXPECT_EQ(Step(t), V({"s2:1"}));
    EXPECT_EQ(ConditionCalls()[0], 0);
    ConditionAnswers()[0] = false;
    EXPECT_EQ(Step(t), V({"s2:0"}));
    EXPECT_EQ(ConditionCalls()[0], 1);
}

TEST_F(StateMachineTest, FirstTransitionThatHoldsWinsAndNewStateRunsAtOnce) {
    Plain(0, 4);
    State& s0 = M(0).states[0];
    s0.AddTransition(Transition(1, CF(0), 1));     // false condition: the always flag does not count
    s0.AddTransition(Transition(2, nullptr, 0));   // no condition, always 0
    s0.AddTransition(Transition(3, nullptr, 1));   // no condition, always 1
    s0.AddTransition(Transition(1, nullptr, 1));   // never reached
    StateMachineTraverser t(&M(0));
    EXPECT_EQ(Step(t), V({"s0:1"}));
    // One update both takes the transition and runs the new state, so no frame is lost between the
    // two.
    EXPECT_EQ(Step(t), V({"s3:1"}));
    EXPECT_EQ(t.GetCurrentState(), 3);
    EXPECT_EQ(Step(t), V({"s3:0"}));
}

TEST_F(StateMachineTest, SelfTransitionReentersTheState) {
    Plain(0, 1);
    M(0).states[0].AddTransition(Transition(0, CF(1), 0));
    StateMachineTraverser t(&M(0));
    Step(t);
    EXPECT_EQ(Step(t), V({"s0:0"}));
    ConditionAnswers()[1] = true;
    // A transition to the same state counts as a fresh entry, so the function gets 1 again.
    EXPECT_EQ(Step(t), V({"s0:1"}));
}

TEST_F(StateMachineTest, SetStateEntersWithoutTestingAndIgnoresBadStates) {
    Plain(0, 3);
    M(0).states[1].AddTransition(Transition(2, nullptr, 1));
    StateMachineTraverser t(&M(0));
    Step(t);
    t.SetState(1);
    // The unconditional transition to state 2 has to wait one update, because a state set from
    // outside runs once before its transitions are tested.
    EXPECT_EQ(Step(t), V({"s1:1"}));
    EXPECT_EQ(Step(t), V({"s2:1"}));
    // 3 is the first number past the last state. A refused call must not mark the state as newly
    // entered either, which the final "s2:0" confirms.
    for (int bad : {3, -1, 1000}) {
        t.SetState(bad);
        EXPECT_EQ(t.GetCurrentState(), 2);
    }
    EXPECT_EQ(Step(t), V({"s2:0"}));
}

TEST_F(StateMachineTest, SetStateFromTheRunningStateFunctionIsKept) {
    Plain(0, 3);
    // Static because the action is a plain function pointer and its lambda cannot capture the
    // traverser.
    static StateMachineTraverser* running = nullptr;
    StateMachineTraverser t(&M(0));
    running = &t;
    // SetState is called while Update is still running the function. If Update cleared its
    // first-step flag after that call, the request would be lost and state 2 would not be entered
    // with 1.
    StateActions()[0] = [](std::int32_t, node*) { running->SetState(2); };
    EXPECT_EQ(Step(t), V({"s0:1"}));
    // The next update enters state 2 with the entered flag, as SetState promises.
    EXPECT_EQ(Step(t), V({"s2:1"}));
}

TEST_F(StateMachineTest, TransitionToAStateOutsideTheMachineIsNeverTaken) {
    Plain(0, 2);
    // The target is checked before the transition is taken, and the search goes on to the next one
    // instead of stopping.
    M(0).states[0].AddTransition(Transition(7, nullptr, 1));
    M(0).states[0].AddTransition(Transition(1, nullptr, 1));
    StateMachineTraverser t(&M(0));
    Step(t);
    EXPECT_EQ(Step(t), V({"s1:1"}));
}

TEST_F(StateMachineTest, NestedMachineRunsAfterParentAndRestartsOnReentry) {
    Plain(0, 2, 0);
    Plain(1, 3, 10);
    M(0).states[0].nested = &M(1);
    M(0).states[0].AddTransition(Transition(0, CF(0), 0));  // re-enter itself when the condition holds
    M(1).SetInitialState(1);
    M(1).states[1].AddTransition(Transition(2, nullptr, 1));
    StateMachineTraverser t(&M(0));
    // The parent logs first, then the nested machine starts in its own initial state 1, function
    // 10 + 1 = 11.
    EXPECT_EQ(Step(t), V({"s0:1", "s11:1"}));
    EXPECT_EQ(Step(t), V({"s0:0", "s12:1"}));
    EXPECT_EQ(Step(t), V({"s0:0", "s12:0"}));
    ConditionAnswers()[0] = true;
    // By now the nested machine stands in state 2. Re-entering the parent state starts it over at
    // state 1 instead of letting it go on.
    EXPECT_EQ(Step(t), V({"s0:1", "s11:1"}));
}

TEST_F(StateMachineTest, MachineThatNestsItselfStopsAtTheDepthLimit) {
    Plain(0, 1);
    M(0).states[0].nested = &M(0);
    StateMachineTraverser t(&M(0));
    const auto log = Step(t);
    // Each level logs one call, so the log length equals the number of levels that ran. Without
    // the limit, a state that nests its own machine would recurse until the stack runs out.
    EXPECT_EQ(log.size(), static_cast<std::size_t>(StateMachineTraverser::kMaxNestingDepth));
    int depth = 0;
    for (const StateMachineTraverser* n = &t; n; n = n->GetNested()) ++depth;
    EXPECT_EQ(depth, StateMachineTraverser::kMaxNestingDepth);
    // Copies and destruction of the chain are bounded too.
    StateMachineTraverser copy(t);
    EXPECT_EQ(Step(copy).size(), log.size());
}

TEST_F(StateMachineTest, CopyIsDeepAndKeepsTheRunState) {
    Plain(0, 2);
    Plain(1, 2, 10);
    M(0).states[1].nested = &M(1);
    M(0).states[0].AddTransition(Transition(1, nullptr, 1));
    StateMachineTraverser t(&M(0));
    Step(t);
    // The second step enters state 1, which creates the nested traverser that the copy has to
    // duplicate.
    Step(t);
    StateMachineTraverser copy(t);
    ASSERT_NE(copy.GetNested(), nullptr);
    // Sharing the nested traverser would let one owner advance or delete it under the other.
    EXPECT_NE(copy.GetNested(), t.GetNested());
    EXPECT_EQ(Step(copy), Step(t));
    StateMachineTraverser assigned;
    assigned = t;
    EXPECT_EQ(Step(assigned), Step(t));
}

TEST_F(StateMachineTest, SaveAndLoadMidRunContinuesExactly) {
    Plain(0, 3);
    Plain(1, 2, 10);
    M(0).states[1].nested = &M(1);
    M(0).states[0].AddTransition(Transition(1, nullptr, 1));
    M(0).states[1].AddTransition(Transition(2, CF(0), 0));
    M(1).states[0].AddTransition(Transition(1, nullptr, 1));
    // Saves at four points: not started, in state 0, just after entering state 1 with its nested
    // machine, and after that machine has moved on to its second state.
    for (int steps = 0; steps < 4; ++steps) {
        StateMachineTraverser t(&M(0));
        for (int i = 0; i < steps; ++i) Step(t);
        const auto bytes = Bytes([&](Stream& s) { s.WriteObject(&t); });
        auto in = Reader(bytes);
        StateMachineTraverser* loaded = nullptr;
        ASSERT_TRUE(in->ReadObject(&loaded, Stream::kOwned)) << steps;
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Bytes([&](Stream& s) { s.WriteObject(loaded); }), bytes);
        EXPECT_EQ(loaded->IsFirstStep(), t.IsFirstStep());
        for (int i = 0; i < 3; ++i) {
            // Switching the condition on after one step sends both traversers from state 1 to
            // state 2, so leaving a nested machine is compared too.
            if (i == 1) ConditionAnswers()[0] = true;
            const auto expected = Step(t);
            ConditionCalls().fill(0);
            EXPECT_EQ(Step(*loaded), expected) << steps << " " << i;
        }
        // Left on, it would push the next round out of state 1 during its preparing steps.
        ConditionAnswers()[0] = false;
        delete loaded;
    }
}

TEST_F(StateMachineTest, SaveRecordsThatDoNotFitFailTheLoad) {
    Plain(0, 2);
    Plain(1, 1, 10);
    M(0).states[0].nested = &M(1);
    // Builds a record up to the nested reference: a 32-byte class name filled with zeros, the
    // object identifier 1, then machine, state, entered value and first-step flag. The caller
    // appends what is nested, and 0 stands for nothing.
    auto traverserRecord = [](std::int32_t machine, std::uint32_t state, std::uint32_t entered, std::uint8_t first) {
        Record b;
        b.data.resize(32, 0);
        std::memcpy(b.data.data(), "StateMachineTraverser", 21);
        b.u32(1).i32(machine).u32(state).u32(entered).u8(first);
        return b;
    };
    struct Case {
        const char* what;
        Record bytes;
    };
    auto nestedOn = [&](std::int32_t machine, std::uint32_t outerState) {
        auto b = traverserRecord(0, outerState, 0, 0);
        auto inner = traverserRecord(machine, 0, 0, 0);
        // Byte 32 is the lowest byte of the identifier. With 1 left in place the inner record
        // would refer back to the outer object.
        inner.data[32] = 2;  // its own identifier
        b.data.insert(b.data.end(), inner.data.begin(), inner.data.end());
        b.u32(0);
        return b;
    };
    auto backReference = [&] {
        auto b = traverserRecord(0, 0, 0, 0);
        auto head = traverserRecord(0, 0, 0, 0);
        // Name and identifier take 36 bytes. An identifier already in use refers to an existing
        // object, so no fields follow.
        b.data.insert(b.data.end(), head.data.begin(), head.data.begin() + 36);  // id 1 again: itself
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"machine index beyond the table", traverserRecord(9, 0, 0, 0).u32(0)});
    cases.push_back({"state outside the machine", traverserRecord(0, 2, 0, 0).u32(0)});
    cases.push_back({"entered value no function is given", traverserRecord(0, 0, 7, 0).u32(0)});
    cases.push_back({"first-step flag not a boolean", traverserRecord(0, 0, 0, 5).u32(0)});
    // State 0 nests machine 1, so an inner traverser on machine 0 does not match; in the case
    // after it, state 1 nests nothing at all.
    cases.push_back({"nested traverser on another machine", nestedOn(0, 0)});
    cases.push_back({"nested traverser in a state without one", nestedOn(1, 1)});
    cases.push_back({"nested traverser that is itself", backReference()});
    for (const Case& c : cases) {
        auto in = c.bytes.Reader();
        StateMachineTraverser* t = nullptr;
        EXPECT_FALSE(in->ReadObject(&t, Stream::kOwned)) << c.what;
        EXPECT_EQ(t, nullptr) << c.what;
    }
    // The good record, and every cut of it.
    auto good = nestedOn(1, 0);
    {
        auto in = good.Reader();
        StateMachineTraverser* t = nullptr;
        ASSERT_TRUE(in->ReadObject(&t, Stream::kOwned));
        delete t;
    }
    for (std::size_t cut = 0; cut < good.data.size(); ++cut) {
        auto in = Stream::FromMemory(good.data.data(), static_cast<std::uint32_t>(cut));
        StateMachineTraverser* t = nullptr;
        in->ReadObject(&t, Stream::kOwned);
        // A cut of 0 leaves an empty stream, which is not required to report failure.
        EXPECT_TRUE(in->Failed() || cut == 0) << cut;
        // Null after a failed load, which delete accepts.
        delete t;
    }
}

TEST_F(StateMachineTest, ReadResolvesNestedMachinesOfLaterRecords) {
    // Machine 0: one state (function 1) nesting machine 3, whose record comes later.
    Record file;
    file.u32(1).i32(1).i32(3).u32(1).u32(5).i32(kConditionBase + 0).u8(1).u32(0);  // target 5: no such state
    file.u32(0).u32(0);                                                            // machine 1: empty
    file.u32(0).u32(0);                                                            // machine 2: empty
    file.u32(2).i32(20).i32(-1).u32(0).i32(21).i32(-1).u32(0).u32(1);              // machine 3: initial 1
    auto in = file.Reader();
    // The machines share one stream and must be read in table order. Machine 0 can point to
    // machine 3 before that is read, because the slot already exists.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(M(i).Read(*in)) << i;
    EXPECT_TRUE(in->AtEnd());
    ASSERT_EQ(M(0).states.size(), 1u);
    EXPECT_EQ(M(0).states[0].nested, &M(3));
    EXPECT_EQ(M(3).GetInitialState(), 1);
    StateMachineTraverser t(&M(0));
    EXPECT_EQ(Step(t), V({"s1:1", "s21:1"}));
    ConditionAnswers()[0] = true;
    EXPECT_EQ(Step(t), V({"s1:0", "s21:0"}));  // the transition to state 5 does nothing
}

TEST_F(StateMachineTest, ReadRejectsCountsTheDataCannotHold) {
    Record file;
    // Announces 1000 states but holds data for one. The count has to be checked against what is
    // left, and no partly read states may remain.
    file.u32(1000).i32(0).i32(-1).u32(0);
    auto in = file.Reader();
    EXPECT_FALSE(M(0).Read(*in));
    EXPECT_TRUE(M(0).states.empty());
    Record transitions;
    transitions.u32(1).i32(0).i32(-1).u32(0x40000000).u32(0);
    auto in2 = transitions.Reader();
    EXPECT_FALSE(M(1).Read(*in2));
}

}  // namespace

namespace {
TEST_F(StateMachineTest, FunctionsOfTheWrongKindResolveToNothing) {
    // State 0 names condition 0 as its function and state function 2 as its
    // transition's condition: calling either through the other type would be
    // a crash, so both are none.
    Record file;
    // Index 32 is a condition placed where a state function belongs, and index 2 the reverse. Read
    // still succeeds, so a wrong kind costs only that function and not the whole machine.
    file.u32(1).i32(kConditionBase + 0).i32(-1).u32(1).u32(0).i32(2).u8(0).u32(0);
    auto in = file.Reader();
    ASSERT_TRUE(M(0).Read(*in));
    EXPECT_EQ(M(0).states[0].function, nullptr);
    EXPECT_EQ(M(0).states[0].transitions[0].condition, nullptr);
    // Index 33 is filled, as the next check shows, so null here comes from the kind and not from
    // an empty entry.
    EXPECT_EQ(GetStateFunction(kConditionBase + 1), nullptr);
    EXPECT_NE(GetConditionFunction(kConditionBase + 1), nullptr);
}
}  // namespace
