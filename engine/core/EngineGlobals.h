#pragma once
// Floor: engine/core stands on the platform only; the services it declares
// for audio and the network session are filled from the floors above
// (scripts/check-floors).
// Process-wide state every part of the engine reaches: the start-up directory
// and asset folders, the game-file stream, the game's function tables with the
// definitions read from the game file, the game-loop event and the instance
// handle.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/FunctionTypes.h"
#include "engine/core/String.h"
#include "engine/platform/AutoResetEvent.h"

class Stream;
class StateMachine;
class Timer;
class PathStateMachine;
class MovementPattern;

extern String StartupDirectory;
extern String BitmapFolder;
extern String PaletteFileName;
extern String DataRoot;
extern String ArtAssetsRoot;
extern String ActorsFolder;  // ArtAssetsRoot + "\Art Assets\Actors\"
extern String MapsFolder;    // ArtAssetsRoot + "\Art Assets\Maps\"
extern String SfxFolder;     // ArtAssetsRoot + "\Art Assets\Sounds\SFX\"
extern String MusicFolder;   // ArtAssetsRoot + "\Art Assets\Sounds\Music\"
extern String DataFolder;    // DataRoot + "\Data\"

// Replaces each root whose folder does not exist by StartupDirectory.
void ReplaceMissingAssetRoots();
void BuildAssetFolderPaths();

extern Stream* GameFileStream;
// Opens GameFileStream on the RCDATA resource of that name, else on the file
// DataFolder + name (fatal when neither exists).
void OpenGameFileStream(const char* name);
void CloseGameFileStream();

// A function table: n zeroed slots (an unfilled slot is "no function"). The
// table remembers its size, so lookups check both bounds. Each slot also has
// a kind byte, 0 until set, which lives and dies with the table.
template <class T>
T* AllocateFunctionTable(std::uint32_t n);
std::uint32_t FunctionTableSize(const void* table);
void FreeFunctionTable(void* table);
// The kind bytes of a table, one per slot (null for no table).
std::uint8_t* FunctionTableKinds(void* table);

extern BehaviorFunction* BehaviorFunctionTable;
extern std::int32_t BehaviorFunctionLastIndex;
extern AnyFunction* StateMachineFunctionTable;
extern LevelCallback* LevelCallbackTable;
extern node** UserDataClassTable;
extern std::int32_t UserDataClassLastIndex;
// Frees the four function tables (the prototypes in UserDataClassTable too).
void FreeFunctionTables();

// Definition tables, filled by the game-file reader: one object per entry.
extern StateMachine** StateMachineTable;
extern std::int32_t StateMachineLastIndex;
extern Timer** TimerTable;
extern std::int32_t TimerLastIndex;
extern PathStateMachine** PathStateMachineTable;
extern std::int32_t PathStateMachineLastIndex;
extern MovementPattern** MovementPatternTable;
extern std::int32_t MovementPatternLastIndex;

// The function in slot i whatever it takes; the carriers use the lookup below.
BehaviorFunction GetBehaviorFunction(std::int32_t i);
// The function in slot i for a carrier of that kind: null when the slot's
// function takes another kind of owner, as for an empty slot.
BehaviorFunction GetBehaviorFunction(std::int32_t i, BehaviorCarrier carrier);
// Notes what the function in slot i takes (ignored outside the table).
void SetBehaviorFunctionCarrier(std::int32_t i, BehaviorCarrier carrier);
// What slot i's function takes; kUnknown outside the table or when not noted.
BehaviorCarrier GetBehaviorFunctionCarrier(std::int32_t i);
// Whether a function noted as taking `function` may run with an owner of kind `carrier`.
bool BehaviorFunctionFits(BehaviorCarrier function, BehaviorCarrier carrier);
StateMachine* GetStateMachine(std::int32_t i);
AnyFunction GetStateMachineFunction(std::int32_t i);
StateFunction GetStateFunction(std::int32_t i);
ConditionFunction GetConditionFunction(std::int32_t i);
LevelCallback GetLevelCallback(std::int32_t i);
// The prototype at i (0 <= i <= UserDataClassLastIndex), else null.
node* GetUserDataPrototype(std::int32_t i);
// A clone of that prototype, or null.
node* CloneUserData(std::int32_t i);
Timer* GetTimer(std::int32_t i);
PathStateMachine* GetPathStateMachine(std::int32_t i);
MovementPattern* GetMovementPattern(std::int32_t i);

// Set once per frame after the input polls; the network receive side waits on it.
platform::AutoResetEvent& GameLoopEvent();
extern platform::AutoResetEvent& eventGameLoop;

// An opaque handle the engine entry stores for the code that opens dialogs.
void SetInstanceHandle(void* handle);
void* GetInstanceHandle();

// ---- implementation of the table template ----
namespace detail {
struct TableHeader {
    std::uint32_t size;
    std::uint32_t pad[3];
};
void* AllocateTableBytes(std::uint32_t n, std::size_t entrySize);
}  // namespace detail

template <class T>
T* AllocateFunctionTable(std::uint32_t n) {
    static_assert(sizeof(T) == sizeof(void*), "table entries are pointers");
    return static_cast<T*>(detail::AllocateTableBytes(n, sizeof(T)));
}
