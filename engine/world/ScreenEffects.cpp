// The three screen effects of the run, as the application frame makes,
// tests and advances them.
#include "engine/world/ScreenEffects.h"
#include "engine/world/GammaRamp.h"
#include "engine/world/OpenClose.h"
#include "engine/world/RandomDissolve.h"

void CreateScreenEffects() {
    // Deleting first makes a repeated call replace the three effects instead of leaking the old
    // ones.
    DeleteScreenEffects();
    TheGammaRamp = new GammaRamp();
    TheOpenClose = new OpenClose();
    TheRandomDissolve = new RandomDissolve();
}

void DeleteScreenEffects() {
    delete TheGammaRamp;
    // Each pointer is nulled after its delete, so a second shut-down deletes nothing twice and the
    // test and update below skip the effect.
    TheGammaRamp = nullptr;
    delete TheOpenClose;
    TheOpenClose = nullptr;
    delete TheRandomDissolve;
    TheRandomDissolve = nullptr;
}

bool AnyScreenEffectRunning() {
    return (TheOpenClose && TheOpenClose->IsRunning()) || (TheRandomDissolve && TheRandomDissolve->IsRunning()) ||
           (TheGammaRamp && TheGammaRamp->IsRunning());
}

void UpdateScreenEffects() {
    // Before creation or after deletion a frame advances nothing.
    if (TheGammaRamp) TheGammaRamp->Update();
    if (TheOpenClose) TheOpenClose->Update();
    if (TheRandomDissolve) TheRandomDissolve->Update();
}
