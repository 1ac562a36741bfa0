/*
 * Screen effects are empty here: creation and deletion do nothing, none runs.
 */
#include "engine/frame/ScreenEffectHooks.h"

void CreateScreenEffects() {}
void DeleteScreenEffects() {}
bool AnyScreenEffectRunning() { return false; }
