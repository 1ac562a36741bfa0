#pragma once
// A countdown in frames that calls a behaviour function of the game when it
// runs out: the entries of TimerTable (read from the game file) and the timer
// of a timer entry of a Behavior.
#include <cstdint>

#include "engine/core/FunctionTypes.h"

class Stream;

class Timer {
public:
    // The counter starts at the period. The default is the empty timer of a
    // behaviour entry: no function, period 0, frames, enabled, repeating.
    explicit Timer(BehaviorFunction function = nullptr, std::uint32_t period = 0, std::uint32_t unit = 0,
                   std::uint8_t enabled = 1, std::uint32_t repeat = 1);

    // A period in milliseconds (unit 1) becomes frames at the current level's
    // frame rate; both counter and period take the result. Other units: nothing.
    void Reset();
    // One frame: counts down when enabled, calls the function on reaching 0,
    // then reloads when repeating.
    void Tick(node* owner);

    // The 21-byte save record; the function is stored as its index in
    // BehaviorFunctionTable (-1 when it is not there).
    void Save(Stream& stream) const;
    // Reads the save record; false when the data ended early (stream failed).
    bool Load(Stream& stream);
    // Reads a game-file timer record (function index, period, unit, enabled,
    // repeat); fields the data does not reach keep their defaults.
    bool ReadDefinition(Stream& stream);

    std::uint8_t enabled;
    std::uint32_t unit;
    std::uint32_t counter;
    std::uint32_t period;
    std::uint32_t repeat;
    BehaviorFunction function;
};

// The index of a behaviour function in BehaviorFunctionTable, -1 when absent.
std::int32_t FindBehaviorFunctionIndex(BehaviorFunction function);
