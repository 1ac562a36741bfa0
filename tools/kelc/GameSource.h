#pragma once
// The readable source of the game file (content/game.yaml) and the checks
// that hold the compiled tables to the game's function tables.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/GameFile.h"
#include "tools/kelc/Diagnostics.h"

namespace kelc {

// The sizes of the game's registered tables, which every index must fit.
struct FunctionTables {
    std::uint32_t stateFunctions = 0;
    std::uint32_t behaviorFunctions = 0;
    std::uint32_t levelCallbacks = 0;
    std::uint32_t userDataClasses = 0;
};

// What the game's functions need of the levels and the game file does not
// carry: read from the source for the level checks, never written out. A
// function or machine is named as a behaviour entry (kind and number).
struct LocalVariableUse {
    BehaviorEntry user;
    std::string sprite;  // empty: the sprite that carries the user
    std::uint32_t count = 0;
    SourcePlace at;
};

struct TowerReach {
    BehaviorEntry carried;
    float reach = 0;  // hot spot to hot spot; a monster nearer than this is in reach
    SourcePlace at;
};

struct SpritePosition {
    std::vector<std::string> levels;
    std::string sprite;
    float x = 0, y = 0;
    bool walks = false;  // the sprite walks on from here, so it must be between walls
    SourcePlace at;
};

struct GameRules {
    std::vector<LocalVariableUse> localVariables;
    BehaviorList buildsTowers;  // the machines of the spots towers are built on
    std::vector<TowerReach> towerReaches;
    std::vector<SpritePosition> positions;
};

struct GameSource {
    GameFile game;
    FunctionTables tables;
    GameRules rules;
};

// Reads the source; faults go to diagnostics (the result is then incomplete).
GameSource ReadGameSource(const std::string& path, Diagnostics& diagnostics);

// Checks the indices and the function runs of a game file:
// - every state and condition function lies in the state-function table, and
//   every index of the table is used exactly once over all machines;
// - each machine takes one consecutive run, its state functions in state order
//   and then its conditions, the runs following one another without a gap,
//   and the run matches the one the source states;
// - targets, initial states and nested machines lie within their machines;
// - a transition has a condition or the always flag, never both;
// - flags are 0 or 1; behaviour, timer, machine, level-callback and user-data
//   indices lie in their tables; level numbers are distinct.
void ValidateGameFile(const GameFile& game, const FunctionTables& tables, Diagnostics& diagnostics);

// Checks that the rules name functions inside the table and machines of the
// game file, and sprites and levels that have names.
void ValidateGameRules(const GameSource& game, Diagnostics& diagnostics);

}  // namespace kelc
