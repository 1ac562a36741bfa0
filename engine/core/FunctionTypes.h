#pragma once
// What the engine calls of the game's code: the entry types of the function
// tables and the nine game callbacks.
#include <cstdint>

class node;
class Stream;
class GameNode;

// Called with the owner of the running behaviour (a sprite, level, game
// object, map, text, alarm or the cursor), or with a particle.
using BehaviorFunction = void (*)(node* owner);

// What a behaviour function takes as its owner, noted with its slot by the
// game: any engine object (it uses nothing of its owner's own), a sprite, a
// Variable (a text or a plain variable) or a particle. A carrier looks up
// only the slots that fit it (BehaviorFunctionFits), so content naming a
// sprite's function for a particle finds no function. A slot filled without
// a kind (kUnknown) fits every carrier.
enum class BehaviorCarrier : std::uint8_t { kUnknown = 0, kObject = 1, kSprite = 2, kText = 3, kParticle = 4 };

// Called with the entered flag (1 on the first update in a state, 2 after a
// path transition that re-enters, 0 otherwise) and the owner.
using StateFunction = void (*)(std::int32_t entered, node* owner);
// Only the low byte of the result counts.
using ConditionFunction = bool (*)(node* owner);
using LevelCallback = void (*)(GameNode* level);

// State functions and conditions share one table; its slots hold either kind.
using AnyFunction = void (*)();

// Each entry made here is noted with its kind, so that a lookup of one kind
// (GetStateFunction, GetConditionFunction) never hands out a function of the
// other: data that names a state function as a condition finds nothing.
enum class TableFunctionKind : std::uint8_t { kUnknown = 0, kState = 1, kCondition = 2 };
void NoteTableFunctionKind(AnyFunction f, TableFunctionKind kind);
TableFunctionKind TableFunctionKindOf(AnyFunction f);

inline AnyFunction AsTableEntry(StateFunction f) {
    const auto entry = reinterpret_cast<AnyFunction>(f);
    NoteTableFunctionKind(entry, TableFunctionKind::kState);
    return entry;
}
inline AnyFunction AsTableEntry(ConditionFunction f) {
    const auto entry = reinterpret_cast<AnyFunction>(f);
    NoteTableFunctionKind(entry, TableFunctionKind::kCondition);
    return entry;
}

// The nine entry points of the game, in slot order. The engine entry calls
// SetAssetPaths, OpenGameFile, ReadGameHeader, RegisterFunctionTables,
// LoadGameDefinition and OnEngineReady at start-up and OnEngineShutdown at
// shut-down; the save and load code calls the last two with its stream.
struct GameCallbackSlots {
    void (*OpenGameFile)() = nullptr;
    void (*LoadGameDefinition)() = nullptr;
    void (*RegisterFunctionTables)() = nullptr;
    void (*ReadGameHeader)() = nullptr;
    void (*OnEngineReady)() = nullptr;
    void (*OnEngineShutdown)() = nullptr;
    void (*SaveGameVariables)(Stream& stream) = nullptr;
    void (*LoadGameVariables)(Stream& stream) = nullptr;
    void (*SetAssetPaths)() = nullptr;
};

extern GameCallbackSlots GameCallbacks;
