#pragma once
// The three screen effects as the application frame sees them: made at
// start-up, deleted at shut-down, and a level switch waits while one runs
// (tested in the order OpenClose, RandomDissolve, GammaRamp).
void CreateScreenEffects();
void DeleteScreenEffects();
bool AnyScreenEffectRunning();
// One frame of each, in the order GammaRamp, OpenClose, RandomDissolve.
void UpdateScreenEffects();
