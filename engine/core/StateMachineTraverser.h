#pragma once
// Runs one state-machine definition for one owner object: once per update it
// tests the current state's transitions, switches on the first that holds and
// calls the state function of the state it is in.
#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Node.h"

class StateMachine;

class StateMachineTraverser : public node {
    KEL_DECLARE_CLASS(StateMachineTraverser)
    KEL_POOLED_CLASS(StateMachineTraverser)

public:
    // Nested machines deeper than this start no traverser of their own, so a
    // machine that nests itself (directly or through others) cannot recurse
    // without bound.
    static constexpr int kMaxNestingDepth = 16;

    // At the machine's initial state (0 without a machine), entered and first
    // step set. The factory's traverser has no machine until Load gives it one.
    explicit StateMachineTraverser(StateMachine* machine = nullptr);
    StateMachineTraverser(const StateMachineTraverser& other);
    StateMachineTraverser& operator=(const StateMachineTraverser& other);
    ~StateMachineTraverser() override;

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    // Puts the traverser into state i with entered and first step set, when i
    // is a state of its machine; otherwise nothing.
    virtual void SetState(std::int32_t i);
    // One update with the owner passed to every function.
    virtual void Update(node* owner);

    StateMachine* GetMachine() const { return machine; }
    std::int32_t GetCurrentState() const { return currentState; }
    std::uint32_t GetEntered() const { return entered; }
    bool IsFirstStep() const { return firstStep != 0; }
    const StateMachineTraverser* GetNested() const { return nested; }

protected:
    // The index of a machine in StateMachineTable, -1 when it is not there.
    static std::int32_t FindMachineIndex(const StateMachine* m);
    // Calls a state function so that a SetState made by the function itself is
    // not undone by clearing the entered flag afterwards; true when that happened.
    bool CallStateFunction(void (*function)(std::int32_t, node*), node* owner);

    StateMachine* machine;
    std::int32_t currentState;
    std::uint32_t entered;
    StateMachineTraverser* nested = nullptr;
    std::uint8_t firstStep;
    // Bumped by SetState, so an update sees a change made by the functions it calls.
    std::uint32_t generation = 0;
};
