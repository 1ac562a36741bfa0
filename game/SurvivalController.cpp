// The controller of "Survival_Mode": no waves. After the welcome, a second's
// pause and one build phase, all ten monsters and the probe are released
// together and never stop coming; the monsters' own behaviours bring each
// one back with more hit points. The controller then only watches the
// probe, which walks the path trip after trip: on the board for too long
// without getting through, it ends the game as a failed path check. Running
// out of lives ends a game from the lives text.
#include <cstdint>

#include "engine/core/Variable.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/PathCheck.h"
#include "game/TowerReach.h"

namespace controller {

namespace {

// The pause after the welcome, counted on the sign, which this level never shows.
constexpr std::int32_t kWelcomePause = 60;
// The probe's updates on the screen since it last got through.
constexpr std::int32_t kProbeOnBoardLimit = 3600;
constexpr float kReleaseSpeed = 3.0f;

void WelcomePause(std::int32_t entered, node*) {
    if (entered) SetTextHidden(kWelcomeText, true);
    Counter(kSign).PostIncrement();
}

void SurvivalBuild(std::int32_t entered, node*) {
    if (!entered) return;
    SetSpriteActive(kBuildTimer, true);
    SetTextHidden(kBuildText, false);
}

void SurvivalRelease(std::int32_t entered, node*) {
    if (!entered) return;
    PlayLevelSound("en3");
    SetSpriteActive(kBuildTimer, false);
    for (const char* monster : towers::kMonsterNames) SetSpriteActive(monster, true);
    SetSpriteActive(kProbe, true);
    GameVariables::MonsterSpeed = kReleaseSpeed;
}

void SurvivalPathCheckFailed(std::int32_t entered, node*) { PathCheckFailed(entered); }

void SurvivalGameStart(std::int32_t entered, node* owner) { GameStart(entered, owner, GameReset::kSurvivalStart); }

// As the difficulties' closing, with no ticking to stop.
void SurvivalCloseStatusBar(std::int32_t entered, node*) {
    if (entered) {
        SetTextHidden(kBuildText, true);
        ShowAnimation(kStatusBar, kBarClosing);
    }
    FinishClosingStatusBar();
}

bool ProbeOnBoardTooLong(node*) { return Counter(kProbe).GreaterOrEqualInt(kProbeOnBoardLimit); }
bool SurvivalStatusBarClosed(node*) { return StatusBarClosed(); }
bool WelcomeOver(node*) { return Counter(kSign).GreaterOrEqualInt(kWelcomePause); }
bool SurvivalStartDelayOver(node* owner) { return StartDelayOver(owner); }
bool SurvivalBuildOver(node*) { return BuildOver(); }

void Fill() {
    SetStateFunction(439, &WelcomePause);
    SetStateFunction(440, &SurvivalBuild);
    SetStateFunction(441, &SurvivalRelease);
    SetStateFunction(442, &SurvivalPathCheckFailed);
    SetStateFunction(443, &SurvivalGameStart);
    SetStateFunction(444, &SurvivalCloseStatusBar);
    SetConditionFunction(445, &ProbeOnBoardTooLong);
    SetConditionFunction(446, &SurvivalStatusBarClosed);
    SetConditionFunction(447, &WelcomeOver);
    SetConditionFunction(448, &SurvivalStartDelayOver);
    SetConditionFunction(449, &SurvivalBuildOver);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace

}  // namespace controller
