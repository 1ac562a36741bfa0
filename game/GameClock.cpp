// The single-board levels' timekeeping, each run once a second by a timer of
// the game file for as long as its carrier runs its behaviours: the build
// countdown before a wave, the game clock, and the tick of the build phase.
//
// The clock counts its seconds down first and tests them afterwards, so a
// minute runs from 60 down to 1 (9:01 is followed by 8:60); nothing stops it
// at zero.
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"

namespace {

using namespace GameVariables;

void BuildCountdownTick(node*) { --BuildCountdown; }

void StepClock() {
    if (--ClockSeconds == 0) {
        ClockSeconds = 60;
        --ClockMinutes;
    }
}

// The clock stands still while the path probe walks, so a path check costs
// the player no time.
void GameClockTick(node*) {
    if (SpriteRef("antihax")->IsInactive()) StepClock();
}

void UnpausedClockTick(node*) { StepClock(); }

void TickSound(node*) { PlayLevelSound("ctick"); }

void Fill() {
    SetBehaviorFunction(99, &BuildCountdownTick, BehaviorCarrier::kObject);
    SetBehaviorFunction(101, &GameClockTick, BehaviorCarrier::kObject);
    SetBehaviorFunction(102, &UnpausedClockTick, BehaviorCarrier::kObject);
    SetBehaviorFunction(110, &TickSound, BehaviorCarrier::kObject);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
