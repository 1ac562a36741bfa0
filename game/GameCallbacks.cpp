#include "game/GameCallbacks.h"

#include "engine/core/EngineGlobals.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/world/GameFile.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/Hpdata.h"
#include "game/LevelCallbacks.h"

void SetAssetPaths() {
    ArtAssetsRoot = kGameAssetRoot;
    DataRoot = kGameAssetRoot;
}

void OpenGameFile() { OpenGameFileStream(kGameFileName); }

void ReadGameHeader() { ReadDisplaySettings(); }

void RegisterFunctionTables() {
    // A second registration starts from fresh tables rather than leaking the
    // first ones.
    if (StateMachineFunctionTable || LevelCallbackTable || BehaviorFunctionTable || UserDataClassTable)
        FreeFunctionTables();
    StateMachineFunctionTable = AllocateFunctionTable<AnyFunction>(kStateMachineFunctionCount);
    LevelCallbackTable = AllocateFunctionTable<LevelCallback>(kLevelCallbackCount);
    FillLevelCallbackTable();
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(kBehaviorFunctionCount);
    BehaviorFunctionLastIndex = static_cast<std::int32_t>(kBehaviorFunctionCount) - 1;
    // The engine owns the prototype with the table and frees both at shut-down.
    UserDataClassTable = AllocateFunctionTable<node*>(kUserDataClassCount);
    UserDataClassTable[0] = CreateHpdata();
    UserDataClassLastIndex = 0;
    // The families' functions, then the game file: its readers turn every
    // function index into a function as they read.
    RunGameTableFillers();
    ReadDefinitionTables();
}

void LoadGameDefinition() { ReadGameLevels(); }

void OnEngineReady() {}

void OnEngineShutdown() {}

void FillGameCallbackSlots(GameCallbackSlots& slots) {
    slots.SetAssetPaths = &SetAssetPaths;
    slots.OpenGameFile = &OpenGameFile;
    slots.ReadGameHeader = &ReadGameHeader;
    slots.RegisterFunctionTables = &RegisterFunctionTables;
    slots.LoadGameDefinition = &LoadGameDefinition;
    slots.OnEngineReady = &OnEngineReady;
    slots.OnEngineShutdown = &OnEngineShutdown;
    slots.SaveGameVariables = &SaveGameVariables;
    slots.LoadGameVariables = &LoadGameVariables;
}

void InstallGameCallbacks(GameCallbackSlots& slots) {
    // The callbacks need the game object and its levels, which the engine's
    // level game makes (it registers its factory before main). Without that
    // factory the program keeps the engine's own empty level instead of
    // ending at start-up for want of a game object.
    if (!GetApplicationGameFactory()) return;
    FillGameCallbackSlots(slots);
}
