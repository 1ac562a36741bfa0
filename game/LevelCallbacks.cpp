/*
 * Ties the levels to the engine: graphics are read on load, the scene on start, and fades go
 * through the gamma ramp when there is one.
 */
#include "game/LevelCallbacks.h"

#include "engine/core/EngineGlobals.h"
#include "engine/world/GammaRamp.h"
#include "engine/world/SceneFile.h"
#include "engine/world/SpriteData.h"
#include "game/GameTables.h"

void OnLoadLevel(GameNode* level) { ReadSpriteData(level); }

void OnStartOpening(GameNode* level) { ReadScene(level); }

void OnStartLevel(GameNode* level) {
    ReadScene(level);
    // Asked for only after the scene has been read.
    if (TheGammaRamp) TheGammaRamp->FadeIn(kLevelFadeSteps);
}

void OnExitOpening(GameNode*) {}

void OnExitLevel(GameNode*) {
    // Dark until the next level fades in.
    if (TheGammaRamp) TheGammaRamp->FadeOut(kLevelFadeSteps, 0, false);
}

void OnUnloadLevel(GameNode*) {}

// Only k = 0 gets the opening pair; level 2, for example, fills entries 8 to 11.
void FillLevelCallbackTable() {
    for (std::int32_t k = 0; k < kGameLevelCount; ++k) {
        const bool opening = k == 0;
        LevelCallbackTable[4 * k + 0] = &OnLoadLevel;
        LevelCallbackTable[4 * k + 1] = opening ? &OnStartOpening : &OnStartLevel;
        LevelCallbackTable[4 * k + 2] = opening ? &OnExitOpening : &OnExitLevel;
        LevelCallbackTable[4 * k + 3] = &OnUnloadLevel;
    }
}
