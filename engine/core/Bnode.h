#pragma once
// One entry of a Behavior: a behaviour function, a state machine run by its own
// traverser, or a timer.
#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/FunctionTypes.h"
#include "engine/core/Node.h"
#include "engine/core/Timer.h"

class StateMachineTraverser;

class Bnode : public node {
    KEL_DECLARE_CLASS(Bnode)

public:
    enum Kind : std::int32_t { kNone = -1, kFunction = 0, kStateMachine = 1, kTimer = 2 };

    // Number -1, disabled, kind -1, no function, no traverser, default timer.
    Bnode();
    // Copies everything; the traverser deeply.
    Bnode(const Bnode& other);
    Bnode& operator=(const Bnode& other);
    ~Bnode() override;

    node* Clone() const override { return new Bnode(*this); }
    // The save record. Load fails the stream on a record that does not fit:
    // an unknown kind, or a state-machine entry without a plain traverser.
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    // Runs the entry once for the owner when it is enabled.
    void Run(node* owner);

    std::int32_t GetNumber() const { return number; }
    std::int32_t GetKind() const { return kind; }
    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }
    BehaviorFunction GetFunction() const { return function; }
    StateMachineTraverser* GetTraverser() const { return traverser; }
    const Timer& GetTimer() const { return timer; }
    Timer& GetTimer() { return timer; }

private:
    friend class Behavior;

    std::int32_t number = -1;
    std::uint8_t enabled = 0;
    std::int32_t kind = kNone;
    BehaviorFunction function = nullptr;
    StateMachineTraverser* traverser = nullptr;  // owned
    Timer timer;
};
