#pragma once
// The readable source of the game file (content/game.yaml) and the checks
// that hold the compiled tables to the game's function tables.
#include <cstdint>
#include <string>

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

struct GameSource {
    GameFile game;
    FunctionTables tables;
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

}  // namespace kelc
