#pragma once
// The four callbacks of each of the 23 levels: OnLoad reads the level's
// sprite graphics, OnStart the rest of its scene (with a fade-in, except in
// the opening), OnExit fades out (except in the opening), OnUnload does
// nothing.
#include <cstdint>

#include "engine/core/FunctionTypes.h"

void OnLoadLevel(GameNode* level);
void OnStartLevel(GameNode* level);          // scene, then a 50-step fade-in
void OnStartOpening(GameNode* level);        // scene only
void OnExitLevel(GameNode* level);           // 50-step fade-out, kept dark
void OnExitOpening(GameNode* level);         // nothing
void OnUnloadLevel(GameNode* level);         // nothing

// Fills LevelCallbackTable: level k (game-file order) at 4k to 4k + 3.
void FillLevelCallbackTable();

// The steps of the fades the levels make.
inline constexpr std::int32_t kLevelFadeSteps = 50;
