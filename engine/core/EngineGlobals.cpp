/*
 * Holds the engine's process-wide state and the checked lookups into it. Asset roots start as the
 * start-up directory, may be replaced, and are then joined into folder paths, one of which the
 * game-file stream opens from. Function tables carry their size in a hidden header and a kind byte
 * for each slot, and lookups use both to turn a bad index or a mismatched kind into null.
 * Definition tables have no header and rely on their highest index alone.
 */
#include "engine/core/EngineGlobals.h"

#include <unordered_map>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/platform/Files.h"
#include "engine/platform/ResourcePack.h"

GameCallbackSlots GameCallbacks;

namespace {
String InitialDirectory() {
    String dir;
    GetCurrentDirectoryString(dir);
    return dir;
}
}  // namespace

// In this order: the roots are copies of the start-up directory.
String StartupDirectory = InitialDirectory();
String BitmapFolder;
String PaletteFileName;
String DataRoot = StartupDirectory;
String ArtAssetsRoot = StartupDirectory;
String ActorsFolder;
String MapsFolder;
String SfxFolder;
String MusicFolder;
String DataFolder;

// Has to run before BuildAssetFolderPaths, which joins the roots into separate strings; a root
// changed later reaches the folder paths only through another call.
void ReplaceMissingAssetRoots() {
    if (!platform::DirectoryExists(ArtAssetsRoot.str())) ArtAssetsRoot = StartupDirectory;
    if (!platform::DirectoryExists(DataRoot.str())) DataRoot = StartupDirectory;
}

void BuildAssetFolderPaths() {
    ActorsFolder = ArtAssetsRoot + "\\Art Assets\\Actors\\";
    MapsFolder = ArtAssetsRoot + "\\Art Assets\\Maps\\";
    SfxFolder = ArtAssetsRoot + "\\Art Assets\\Sounds\\SFX\\";
    MusicFolder = ArtAssetsRoot + "\\Art Assets\\Sounds\\Music\\";
    DataFolder = DataRoot + "\\Data\\";
}

Stream* GameFileStream = nullptr;

void OpenGameFileStream(const char* name) {
    // The old stream is deleted before the new one exists, so no pointer to it may be kept across
    // this call.
    CloseGameFileStream();
    if (name && platform::HasResource("RCDATA", name))
        GameFileStream = new Stream(name, 0);
    else
        GameFileStream = new Stream((DataFolder + name).c_str(), 0);
}

void CloseGameFileStream() {
    delete GameFileStream;
    GameFileStream = nullptr;
}

namespace detail {
// Returns the address just past the header. With 8-byte pointers, n = 3 takes 16 + 3 * 9 = 43
// bytes: header, 24 bytes of slots, 3 kind bytes. Zeroed memory makes each kind start as kUnknown.
void* AllocateTableBytes(std::uint32_t n, std::size_t entrySize) {
    // The entries, then one kind byte per entry.
    const std::size_t bytes = sizeof(TableHeader) + static_cast<std::size_t>(n) * (entrySize + 1);
    auto* header = static_cast<TableHeader*>(std::calloc(1, bytes));
    if (!header) throw std::bad_alloc();
    header->size = n;
    return header + 1;
}
}  // namespace detail

// Reads the header just in front of the table, so only pointers from AllocateFunctionTable may
// come here, not the definition tables.
std::uint32_t FunctionTableSize(const void* table) {
    return table ? (static_cast<const detail::TableHeader*>(table) - 1)->size : 0;
}

void FreeFunctionTable(void* table) {
    if (table) std::free(static_cast<detail::TableHeader*>(table) - 1);
}

// Skips the slots to reach the kinds: for 3 slots of 8 bytes they begin 24 bytes in.
std::uint8_t* FunctionTableKinds(void* table) {
    if (!table) return nullptr;
    return static_cast<std::uint8_t*>(table) + static_cast<std::size_t>(FunctionTableSize(table)) * sizeof(void*);
}

BehaviorFunction* BehaviorFunctionTable = nullptr;
std::int32_t BehaviorFunctionLastIndex = -1;
AnyFunction* StateMachineFunctionTable = nullptr;
LevelCallback* LevelCallbackTable = nullptr;
node** UserDataClassTable = nullptr;
std::int32_t UserDataClassLastIndex = -1;

void FreeFunctionTables() {
    if (UserDataClassTable) {
        // The prototypes go first, because both the count and the pointers live in the block freed
        // below. Empty slots are null, which delete accepts.
        const std::uint32_t n = FunctionTableSize(UserDataClassTable);
        for (std::uint32_t i = 0; i < n; ++i) delete UserDataClassTable[i];
    }
    FreeFunctionTable(BehaviorFunctionTable);
    FreeFunctionTable(StateMachineFunctionTable);
    FreeFunctionTable(LevelCallbackTable);
    FreeFunctionTable(UserDataClassTable);
    BehaviorFunctionTable = nullptr;
    StateMachineFunctionTable = nullptr;
    LevelCallbackTable = nullptr;
    UserDataClassTable = nullptr;
    BehaviorFunctionLastIndex = -1;
    UserDataClassLastIndex = -1;
}

StateMachine** StateMachineTable = nullptr;
std::int32_t StateMachineLastIndex = -1;
Timer** TimerTable = nullptr;
std::int32_t TimerLastIndex = -1;
PathStateMachine** PathStateMachineTable = nullptr;
std::int32_t PathStateMachineLastIndex = -1;
MovementPattern** MovementPatternTable = nullptr;
std::int32_t MovementPatternLastIndex = -1;

namespace {
// An index is valid when it is within both the highest index and the table.
template <class T>
T Lookup(T* table, std::int32_t i, std::int32_t last) {
    if (!table || i < 0 || i > last) return T{};
    // The highest index is set apart from the allocation and may exceed it: with last = 9 and 4
    // slots, index 6 stops here.
    if (static_cast<std::uint32_t>(i) >= FunctionTableSize(table)) return T{};
    return table[i];
}
template <class T>
T* LookupDefinition(T** table, std::int32_t i, std::int32_t last) {
    // No size check is possible here: these arrays come from plain new[] and have no header to
    // read.
    if (!table || i < 0 || i > last) return nullptr;
    return table[i];
}
}  // namespace

BehaviorFunction GetBehaviorFunction(std::int32_t i) {
    return Lookup(BehaviorFunctionTable, i, BehaviorFunctionLastIndex);
}

namespace {
bool InBehaviorTable(std::int32_t i) {
    return BehaviorFunctionTable && i >= 0 && i <= BehaviorFunctionLastIndex &&
           static_cast<std::uint32_t>(i) < FunctionTableSize(BehaviorFunctionTable);
}
}  // namespace

void SetBehaviorFunctionCarrier(std::int32_t i, BehaviorCarrier carrier) {
    if (InBehaviorTable(i)) FunctionTableKinds(BehaviorFunctionTable)[i] = static_cast<std::uint8_t>(carrier);
}

BehaviorCarrier GetBehaviorFunctionCarrier(std::int32_t i) {
    if (!InBehaviorTable(i)) return BehaviorCarrier::kUnknown;
    const std::uint8_t kind = FunctionTableKinds(BehaviorFunctionTable)[i];
    // A byte beyond the last enumerator reads as kUnknown, so no invalid enum value gets out.
    return kind <= static_cast<std::uint8_t>(BehaviorCarrier::kParticle) ? static_cast<BehaviorCarrier>(kind)
                                                                         : BehaviorCarrier::kUnknown;
}

// The test is one-way: a kObject function fits a sprite, but a kSprite function does not fit a
// plain object.
bool BehaviorFunctionFits(BehaviorCarrier function, BehaviorCarrier carrier) {
    if (function == BehaviorCarrier::kUnknown || function == carrier) return true;
    // A function that uses nothing of its owner runs on any engine object,
    // but a particle is none.
    return function == BehaviorCarrier::kObject && carrier != BehaviorCarrier::kParticle;
}

BehaviorFunction GetBehaviorFunction(std::int32_t i, BehaviorCarrier carrier) {
    // An index outside the table reads as kUnknown and passes this test; the lookup below then
    // returns null for it.
    if (!BehaviorFunctionFits(GetBehaviorFunctionCarrier(i), carrier)) return nullptr;
    return GetBehaviorFunction(i);
}

AnyFunction GetStateMachineFunction(std::int32_t i) {
    // This table has no highest index of its own, so INT32_MAX leaves the size in the header as
    // the upper bound.
    return Lookup(StateMachineFunctionTable, i, INT32_MAX);
}

namespace {
// Built on first use, so entries can be noted even while other files' globals are being
// initialized. It is keyed by function address, not slot, and FreeFunctionTables leaves it alone.
std::unordered_map<AnyFunction, TableFunctionKind>& FunctionKinds() {
    static std::unordered_map<AnyFunction, TableFunctionKind> kinds;
    return kinds;
}
}  // namespace

void NoteTableFunctionKind(AnyFunction f, TableFunctionKind kind) {
    // A function noted twice keeps the later kind.
    if (f) FunctionKinds()[f] = kind;
}

TableFunctionKind TableFunctionKindOf(AnyFunction f) {
    const auto it = FunctionKinds().find(f);
    return it == FunctionKinds().end() ? TableFunctionKind::kUnknown : it->second;
}

StateFunction GetStateFunction(std::int32_t i) {
    const AnyFunction f = GetStateMachineFunction(i);
    // Only a function noted as a condition is refused; one never noted passes. The cast restores
    // the type the function is called with, since a call through the wrong type is undefined.
    if (TableFunctionKindOf(f) == TableFunctionKind::kCondition) return nullptr;
    return reinterpret_cast<StateFunction>(f);
}

ConditionFunction GetConditionFunction(std::int32_t i) {
    const AnyFunction f = GetStateMachineFunction(i);
    if (TableFunctionKindOf(f) == TableFunctionKind::kState) return nullptr;
    return reinterpret_cast<ConditionFunction>(f);
}

LevelCallback GetLevelCallback(std::int32_t i) { return Lookup(LevelCallbackTable, i, INT32_MAX); }

node* GetUserDataPrototype(std::int32_t i) { return Lookup(UserDataClassTable, i, UserDataClassLastIndex); }

node* CloneUserData(std::int32_t i) {
    node* prototype = GetUserDataPrototype(i);
    return prototype ? prototype->Clone() : nullptr;
}

// Definition tables are allocated by their reader with exactly LastIndex + 1 entries.
StateMachine* GetStateMachine(std::int32_t i) { return LookupDefinition(StateMachineTable, i, StateMachineLastIndex); }
Timer* GetTimer(std::int32_t i) { return LookupDefinition(TimerTable, i, TimerLastIndex); }
PathStateMachine* GetPathStateMachine(std::int32_t i) {
    return LookupDefinition(PathStateMachineTable, i, PathStateMachineLastIndex);
}
MovementPattern* GetMovementPattern(std::int32_t i) {
    return LookupDefinition(MovementPatternTable, i, MovementPatternLastIndex);
}

// The event is built on the first call, so code that runs before eventGameLoop is bound can still
// reach it here.
platform::AutoResetEvent& GameLoopEvent() {
    static platform::AutoResetEvent event(false);
    return event;
}
platform::AutoResetEvent& eventGameLoop = GameLoopEvent();

namespace {
void* instanceHandle = nullptr;
}
void SetInstanceHandle(void* handle) { instanceHandle = handle; }
void* GetInstanceHandle() { return instanceHandle; }
