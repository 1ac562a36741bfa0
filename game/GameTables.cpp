/*
 * Collects filler functions during static initialisation and later runs them, so that each writes
 * its functions into the engine's tables by index. The tables must be allocated before the fillers
 * run, because the setters store straight into them. An index outside its table ends the program
 * with a message instead of writing past the end.
 */
#include "game/GameTables.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/EngineGlobals.h"

namespace {
std::vector<GameTableFiller>& Fillers() {
    // Made at the first call, so a registration in another source file can add to it whatever
    // order the files are initialised in.
    static std::vector<GameTableFiller> fillers;
    return fillers;
}
}  // namespace

GameTableFillerRegistration::GameTableFillerRegistration(GameTableFiller filler) {
    if (filler) Fillers().push_back(filler);
}

void RunGameTableFillers() {
    for (GameTableFiller f : Fillers()) f();
}

namespace {
void CheckSlot(std::int32_t index, std::uint32_t count, const char* table) {
    if (index >= 0 && static_cast<std::uint32_t>(index) < count) return;
    std::fprintf(stderr, "quorvel: a game function was registered at %d, outside the %s table\n", index, table);
    std::abort();
}
}  // namespace

void SetStateFunction(std::int32_t index, StateFunction function) {
    CheckSlot(index, kStateMachineFunctionCount, "state-machine function");
    StateMachineFunctionTable[index] = AsTableEntry(function);
}

void SetConditionFunction(std::int32_t index, ConditionFunction function) {
    CheckSlot(index, kStateMachineFunctionCount, "state-machine function");
    StateMachineFunctionTable[index] = AsTableEntry(function);
}

void SetBehaviorFunction(std::int32_t index, BehaviorFunction function, BehaviorCarrier carrier) {
    CheckSlot(index, kBehaviorFunctionCount, "behaviour function");
    if (carrier == BehaviorCarrier::kUnknown) {
        std::fprintf(stderr, "quorvel: behaviour function %d was registered without the kind of owner it takes\n",
                     index);
        std::abort();
    }
    BehaviorFunctionTable[index] = function;
    SetBehaviorFunctionCarrier(index, carrier);
}
