/*
 * Turns names into scene objects and takes small steps on them: a sprite or text is looked up,
 * tested for null and then changed. Progress is counted in local variable 0 of a sprite, which
 * GameStart zeroes and raises and StartDelayOver compares. Each of the two status bar functions
 * waits for its own animation to end before it sets the resting one.
 */
#include "game/GameController.h"

#include <algorithm>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Variable.h"
#include "engine/platform/Clock.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/VariableArray.h"

namespace controller {

Sprite* SceneSprite(const char* name) { return FindSpriteByName(name); }

Variable* SceneText(const char* name) { return FindVariable(name); }

void SetSpriteActive(const char* name, bool active) {
    if (Sprite* s = SceneSprite(name)) s->SetInactive(active ? 0 : 1);
}

void SetTextHidden(const char* name, bool hidden) {
    if (Variable* text = SceneText(name)) text->SetHidden(hidden ? 1 : 0);
}

void ShowAnimation(const char* sprite, std::int32_t animation) {
    if (Sprite* s = SceneSprite(sprite)) s->SetAnimation(animation);
}

Variable& Counter(const char* sprite) { return VariableArray::At(SceneSprite(sprite), 0); }

Variable& Counter(node* owner) { return VariableArray::At(owner, 0); }

void FinishOpeningStatusBar(const char* text) {
    Sprite* bar = SceneSprite(kStatusBar);
    if (!bar || !bar->IsAnimationFinished(kBarOpening)) return;
    bar->SetAnimation(kBarOpen);
    SetTextHidden(text, false);
}

void FinishClosingStatusBar() {
    Sprite* bar = SceneSprite(kStatusBar);
    if (!bar || !bar->IsAnimationFinished(kBarClosing)) return;
    bar->SetAnimation(kBarClosed);
    // StatusBarClosed reads this inactive flag, not the animation.
    bar->SetInactive(1);
}

void GameStart(std::int32_t entered, node* owner, GameReset reset) {
    Variable& count = Counter(owner);
    if (entered) {
        count.SetInt(0);
        ShowAnimation(kStatusBar, kBarOpening);
        // Every game draws other hit points.
        SeedRandom(platform::Milliseconds());
        // Without a game object the index is -1, which matches no level's gold amount.
        ResetGameVariables(reset, TheGame ? TheGame->GetCurrentLevelIndex() : -1);
    }
    // The entering update falls through to here too, so it ends with a count of 1, not 0.
    count.PostIncrement();
    FinishOpeningStatusBar(kWelcomeText);
}

void RequestEndPage(const char* page) {
    if (TheGame) TheGame->RequestLevelChangeByName(page);
}

std::int32_t ScorePlus(std::int64_t added) {
    // Added in 64 bits, so a Score of 2147483647 plus 10 is held at 2147483647 instead of
    // wrapping.
    const std::int64_t sum = static_cast<std::int64_t>(GameVariables::Score) + added;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool StartDelayOver(node* owner) { return Counter(owner).GreaterOrEqualInt(kStartDelay); }

bool BuildOver() { return GameVariables::BuildCountdown == 0; }

bool StatusBarClosed() { return SpriteRef(kStatusBar)->IsInactive(); }

}  // namespace controller
