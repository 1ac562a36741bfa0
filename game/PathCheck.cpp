/*
 * Starts, times and judges the probe's walks. The check bodies set the scene on entry and raise
 * their counters on each call, entry included. The conditions only read those counters and the
 * probe's inactive flag, which tells a finished walk from one under way.
 */
#include "game/PathCheck.h"

#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"
#include "game/GameController.h"
#include "game/GameVariables.h"

namespace controller {

namespace {

constexpr std::int32_t kHaxScore = -5000;
constexpr char kHaxPage[] = "End_Game_Hax";

bool ProbeParked() { return SpriteRef(kProbe)->IsInactive(); }

void OpenStatusBar() {
    SetSpriteActive(kStatusBar, true);
    ShowAnimation(kStatusBar, kBarOpening);
}

void SendProbe() {
    Counter(kProbe).SetInt(0);
    SetSpriteActive(kProbe, true);
}

}  // namespace

void FirstPathCheck(std::int32_t entered) {
    // The status bar is open already, the sign shows its first number, and
    // both counters go on from the level's start.
    if (entered) {
        SetSpriteActive(kSign, true);
        SetSpriteActive(kProbe, true);
        SetTextHidden(kWelcomeText, true);
        SetTextHidden(kCheckingText, false);
    }
    Counter(kSign).PostIncrement();
    Counter(kProbe).PostIncrement();
}

void PathCheckAfterWave(std::int32_t wave, std::int32_t entered) {
    if (entered) {
        if (Sprite* sign = SceneSprite(kSign)) {
            // Animation k shows the number k + 1.
            sign->SetAnimation(wave);
            sign->SetVisible(1);
            sign->SetInactive(0);
        }
        // Without this reset the previous check's count could meet kMinimumCheck at once.
        Counter(kSign).SetInt(0);
        OpenStatusBar();
        SendProbe();
    }
    Counter(kSign).PostIncrement();
    Counter(kProbe).PostIncrement();
    FinishOpeningStatusBar(kCheckingText);
}

// The sign's counter is neither reset nor raised here, so ProbeGone would test an old count;
// ProbeInactive looks at the probe alone.
void FinalPathCheck(std::int32_t entered) {
    if (entered) {
        OpenStatusBar();
        SendProbe();
    }
    Counter(kProbe).PostIncrement();
    FinishOpeningStatusBar(kCheckingText);
}

void PathCheckFailed(std::int32_t entered) {
    if (!entered) return;
    GameVariables::Score = kHaxScore;
    RequestEndPage(kHaxPage);
}

// A probe parked at sign count 100 still gives false until the count reads 180.
bool ProbeGone() { return Counter(kSign).GreaterOrEqualInt(kMinimumCheck) && ProbeParked(); }

// Never true together with ProbeGone, since one needs the probe active and the other inactive.
bool ProbeStuck(std::int32_t limit) { return Counter(kProbe).GreaterOrEqualInt(limit) && !ProbeParked(); }

bool ProbeInactive() { return ProbeParked(); }

}  // namespace controller
