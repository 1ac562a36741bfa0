#pragma once
// State-machine definitions read from the game file: each state names a state
// function of the game and the transitions that leave it, each guarded by a
// condition function. Path state machines use the same records with their
// path fields filled.
#include <cstdint>
#include <vector>

#include "engine/core/FunctionTypes.h"

class Stream;
class StateMachine;

struct Transition {
    // An ordinary transition: kind -1, no path parameter, no key, parameter 2.
    Transition(std::int32_t target, ConditionFunction condition, std::uint8_t always);
    // A path transition with every field given.
    Transition(std::int32_t target, std::int32_t kind, std::int32_t pathParameter, ConditionFunction condition,
               std::uint8_t always, std::uint8_t reenter, std::uint8_t key, std::int32_t parameter);

    std::int32_t target;
    std::int32_t kind;           // -1 condition or always; path kinds 0, 1, 2
    std::int32_t pathParameter;  // the point whose route flag a kind-1 transition reads
    ConditionFunction condition;
    std::uint8_t always;         // taken when there is no condition and this is 1
    std::uint8_t reenter;        // path: the state function is told entered = 2
    std::uint8_t key;            // 255: none
    std::int32_t parameter;      // path: arrival tolerance in pixels
};

struct State {
    // An ordinary state: no path action.
    State(StateFunction function, StateMachine* nested);
    // A path state.
    State(StateFunction function, std::uint32_t smoothFactor, std::uint8_t key, std::uint8_t flag,
          std::int32_t action, std::int32_t targetPoint);

    void AddTransition(const Transition& transition) { transitions.push_back(transition); }

    std::vector<Transition> transitions;  // tested in this order
    StateFunction function;
    StateMachine* nested;  // an entry of StateMachineTable, or null
    std::uint32_t smoothFactor;
    std::uint8_t key;
    std::uint8_t flag;
    std::int32_t action;       // -1 call the function, 0 arrive at a station, 1 move toward the target
    std::int32_t targetPoint;
};

class StateMachine {
public:
    StateMachine() = default;
    virtual ~StateMachine() = default;
    StateMachine(const StateMachine&) = default;
    StateMachine& operator=(const StateMachine&) = default;

    void AddState(const State& state) { states.push_back(state); }
    // True (and set) when 0 <= i < the number of states; otherwise nothing.
    bool SetInitialState(std::int32_t i);
    std::int32_t GetInitialState() const { return initialState; }
    std::int32_t GetStateCount() const { return static_cast<std::int32_t>(states.size()); }
    bool HasState(std::int32_t i) const { return i >= 0 && i < GetStateCount(); }
    const State* GetState(std::int32_t i) const { return HasState(i) ? &states[static_cast<std::size_t>(i)] : nullptr; }

    // Reads a game-file state-machine record into this (empty) machine. Function
    // indices resolve through the function table and nested machines through
    // StateMachineTable, so the table must be allocated first; an index that
    // resolves to nothing gives no function or machine. A count the data cannot
    // hold fails the stream; false then.
    bool Read(Stream& stream);

    std::vector<State> states;
    std::int32_t initialState = 0;
};
