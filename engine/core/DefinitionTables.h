#pragma once
// Ownership of the definition tables that the game-file reader fills
// (StateMachineTable, TimerTable, PathStateMachineTable, MovementPatternTable):
// each is an array of count objects owned by the table, with its highest
// index count - 1.
#include <cstdint>

// Each replaces its table by `count` default entries (no table and highest
// index -1 for 0), freeing what the table held.
void AllocateStateMachineTable(std::uint32_t count);
void AllocateTimerTable(std::uint32_t count);
void AllocatePathStateMachineTable(std::uint32_t count);
void AllocateMovementPatternTable(std::uint32_t count);

// Deletes the four tables and their entries; the highest indices return to -1.
void FreeDefinitionTables();
