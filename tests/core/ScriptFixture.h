/*
 * Lets tests observe which script functions the engine runs, in what order and with which
 * argument. SetUp clears the recorders and fills the global function tables with templates that
 * know their own index; a test fetches entries through SF and CF, builds machines from them and
 * compares Log with the expected names. TearDown releases the tables and hooks, which are global
 * and would otherwise reach into the next test. Bytes, Reader and Record turn objects and
 * hand-written data into streams.
 */
#pragma once
// A small stand-in for the game's function tables: recording behaviour and
// state functions, conditions whose answers the test sets, and helpers to
// build definition tables and round-trip save records.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/ScriptHooks.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Stream.h"
#include "engine/core/Timer.h"
#include "support/TempDir.h"

namespace script_test {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
inline std::array<bool, 32>& ConditionAnswers() {
    static std::array<bool, 32> answers{};
    return answers;
}
// Tells a condition that was tested and failed from one that was not tested, which the answers
// alone cannot show.
inline std::array<int, 32>& ConditionCalls() {
    static std::array<int, 32> calls{};
    return calls;
}
// Run by behaviour function N before it logs, when set.
inline std::array<void (*)(node*), 16>& BehaviorActions() {
    static std::array<void (*)(node*), 16> actions{};
    return actions;
}
inline std::array<void (*)(std::int32_t, node*), 32>& StateActions() {
    static std::array<void (*)(std::int32_t, node*), 32> actions{};
    return actions;
}

// Table entries are plain function pointers and cannot carry data, so the index is built into the
// type. The action runs before the entry is logged, so whatever it logs itself comes first.
template <int N>
void BehaviorFn(node* owner) {
    if (BehaviorActions()[N]) BehaviorActions()[N](owner);
    Log().push_back("b" + std::to_string(N));
}
template <int N>
void StateFn(std::int32_t entered, node* owner) {
    if (StateActions()[N]) StateActions()[N](entered, owner);
    // Function 3 called with entered value 1 logs "s3:1".
    Log().push_back("s" + std::to_string(N) + ":" + std::to_string(entered));
}
template <int N>
bool ConditionFn(node*) {
    ++ConditionCalls()[N];
    return ConditionAnswers()[N];
}

// Behaviour functions 0-15; StateMachineFunctionTable holds state functions
// 0-31 and then conditions 32-63 (condition c is index 32 + c).
constexpr int kBehaviorCount = 16;
constexpr int kStateFunctionCount = 32;
// Equal to the number of state functions, so conditions follow directly and do not overlap them.
constexpr int kConditionBase = 32;

// The fold makes one assignment per index, each with its own instance of the function.
template <int... I>
void FillBehaviors(std::integer_sequence<int, I...>) {
    ((BehaviorFunctionTable[I] = &BehaviorFn<I>), ...);
}
// The casts fix the function type before it is erased. The table has to know the kind of an entry,
// because looking up a condition as a state function must yield null.
template <int... I>
void FillStates(std::integer_sequence<int, I...>) {
    ((StateMachineFunctionTable[I] = AsTableEntry(static_cast<StateFunction>(&StateFn<I>))), ...);
    ((StateMachineFunctionTable[kConditionBase + I] = AsTableEntry(static_cast<ConditionFunction>(&ConditionFn<I>))),
     ...);
}

// Both read the table, so they need SetUp to have run. CF(0) is table index 32.
inline StateFunction SF(int n) { return GetStateFunction(n); }
inline ConditionFunction CF(int n) { return GetConditionFunction(kConditionBase + n); }

class ScriptTest : public testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        ConditionAnswers().fill(false);
        ConditionCalls().fill(0);
        BehaviorActions().fill(nullptr);
        StateActions().fill(nullptr);
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(kBehaviorCount);
        // The last valid index, 15, and not the count.
        BehaviorFunctionLastIndex = kBehaviorCount - 1;
        StateMachineFunctionTable = AllocateFunctionTable<AnyFunction>(kConditionBase + kStateFunctionCount);
        FillBehaviors(std::make_integer_sequence<int, kBehaviorCount>{});
        FillStates(std::make_integer_sequence<int, kStateFunctionCount>{});
        // Hooks are global, so one left by an earlier test would change the result here.
        SetFrameRateSource(nullptr);
        SetKeyDownSource(nullptr);
    }
    void TearDown() override {
        FreeDefinitionTables();
        FreeFunctionTables();
        SetFrameRateSource(nullptr);
        SetKeyDownSource(nullptr);
        SetDebugLineSink(nullptr);
    }

    // Writes with `write` into a file and returns the bytes.
    template <class F>
    std::vector<unsigned char> Bytes(F write) {
        const std::string path = dir_ / "record.bin";
        {
            // The inner scope ends the stream before the file is read back, so the bytes are
            // complete.
            Stream out(path.c_str(), 1);
            write(out);
            EXPECT_TRUE(out.Close());
        }
        return dir_.Read("record.bin");
    }
    static std::unique_ptr<Stream> Reader(const std::vector<unsigned char>& bytes) {
        return Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    TempDir dir_;
};

// Little-endian record builder for game-file and save bytes.
struct Record {
    std::vector<unsigned char> data;
    Record& u8(std::uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Record& u32(std::uint32_t v) {
        // Lowest byte first: 0x01020304 becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Record& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Record& f32(float v) {
        std::uint32_t u;
        // Copies the bit pattern instead of converting the value: 1.0f is stored as 0x3F800000,
        // not as 1.
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Record& str(const std::string& s) {
        // Length first and no terminating zero: "ab" takes 4 + 2 bytes.
        u32(static_cast<std::uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    std::unique_ptr<Stream> Reader() const {
        return Stream::FromMemory(data.data(), static_cast<std::uint32_t>(data.size()));
    }
};

}  // namespace script_test
