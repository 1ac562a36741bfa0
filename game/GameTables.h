#pragma once
// The sizes of the game's four function tables and the place where the game
// families put their functions. The content names every function by its
// index, so an index is binding; a slot no family has filled yet stays
// empty, which the engine treats as "no function".
#include <cstdint>

#include "engine/core/FunctionTypes.h"

inline constexpr std::uint32_t kStateMachineFunctionCount = 834;  // 0 to 833
inline constexpr std::uint32_t kLevelCallbackCount = 92;           // 4 per level, 23 levels
inline constexpr std::uint32_t kBehaviorFunctionCount = 121;       // 0 to 120
inline constexpr std::uint32_t kUserDataClassCount = 1;            // the hpdata prototype
inline constexpr std::int32_t kGameLevelCount = 23;

// A family of game functions fills its own slots of the freshly allocated
// tables. Families register themselves at static initialisation; the
// fillers run in registration order inside RegisterFunctionTables, before
// the game file is read.
using GameTableFiller = void (*)();
struct GameTableFillerRegistration {
    explicit GameTableFillerRegistration(GameTableFiller filler);
};
void RunGameTableFillers();

// What a filler puts in a slot of the freshly allocated tables; an index
// outside its table is a fault of the family and is refused. A behaviour
// function comes with the kind of owner it takes (kObject when it uses
// nothing of its owner); the engine runs it for owners of that kind only.
void SetStateFunction(std::int32_t index, StateFunction function);
void SetConditionFunction(std::int32_t index, ConditionFunction function);
void SetBehaviorFunction(std::int32_t index, BehaviorFunction function, BehaviorCarrier carrier);
