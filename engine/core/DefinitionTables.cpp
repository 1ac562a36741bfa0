/*
 * Builds and frees four global tables of owned pointers through one pair of templates, so a
 * table's pointer and its highest index change together. Every allocation frees the old table
 * first, which leaves pointers taken from it dangling.
 */
#include "engine/core/DefinitionTables.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/MovementPattern.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Timer.h"

namespace {
template <class T>
void FreeTable(T**& table, std::int32_t& last) {
    // The bound is inclusive: last = 2 deletes entries 0, 1 and 2. Afterwards the table is null,
    // so a second call does nothing.
    if (table)
        for (std::int32_t i = 0; i <= last; ++i) delete table[i];
    delete[] table;
    table = nullptr;
    last = -1;
}

template <class T>
void AllocateTable(T**& table, std::int32_t& last, std::uint32_t count) {
    // Leaves null and -1 behind, the state a count of 0 returns with.
    FreeTable(table, last);
    if (count == 0) return;
    table = new T*[count];
    for (std::uint32_t i = 0; i < count; ++i) table[i] = new T();
    last = static_cast<std::int32_t>(count - 1);
}
}  // namespace

void AllocateStateMachineTable(std::uint32_t count) { AllocateTable(StateMachineTable, StateMachineLastIndex, count); }
void AllocateTimerTable(std::uint32_t count) { AllocateTable(TimerTable, TimerLastIndex, count); }
void AllocatePathStateMachineTable(std::uint32_t count) {
    AllocateTable(PathStateMachineTable, PathStateMachineLastIndex, count);
}
void AllocateMovementPatternTable(std::uint32_t count) {
    AllocateTable(MovementPatternTable, MovementPatternLastIndex, count);
}

void FreeDefinitionTables() {
    FreeTable(StateMachineTable, StateMachineLastIndex);
    FreeTable(TimerTable, TimerLastIndex);
    FreeTable(PathStateMachineTable, PathStateMachineLastIndex);
    FreeTable(MovementPatternTable, MovementPatternLastIndex);
}
