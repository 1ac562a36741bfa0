#pragma once
// The game's start-up and shut-down callbacks, in the order the engine
// calls them, and the save-block callbacks (declared with the variables).
#include "engine/core/FunctionTypes.h"

// The development folder; the engine falls back on the start-up directory
// when it does not exist.
inline constexpr const char* kGameAssetRoot = "Y:\\Quorvel v1.0\\KelFiles\\Codename tyk - v1.0";
inline constexpr const char* kGameFileName = "KelGame";

void SetAssetPaths();
void OpenGameFile();
void ReadGameHeader();
void RegisterFunctionTables();
void LoadGameDefinition();
void OnEngineReady();
void OnEngineShutdown();

// The nine callbacks into the engine's slots.
void FillGameCallbackSlots(GameCallbackSlots& slots);
