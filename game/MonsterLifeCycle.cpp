// What a monster's hit points and position mean: the death handlers pay the
// bounty once, play the death sound, let the die animation play to its end,
// throw a burst of particles and park the monster (the three difficulties)
// or send it back to the top with more hit points and the next look
// (survival); the exit handlers charge a life for a monster that walks off
// the bottom of the board. Also the probe's exit and watcher, the survival
// re-entry and the burst's particle set-up.
//
// One implementation per family, bound per monster at registration: the
// handler of "Monster<k>" is the instantiation for k.
#include <cstdint>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Variable.h"
#include "engine/world/Particle.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/VariableArray.h"

namespace {

using namespace GameVariables;

// Below it a monster has left the board.
constexpr std::int32_t kBoardBottom = 774;
// The burst every death throws, and where killed monsters wait.
constexpr const char* kBurstName = "ParticleSystem";
constexpr float kKilledX = 1200, kKilledY = 100;
constexpr float kKilledHp = -1000, kEscapedHp = -600;
// Dying: from here up to 0 (held at 0 while the die animation plays).
constexpr float kDyingFloor = -500;
// The tenth look's walking animation: the first death sound of a row.
constexpr std::int32_t kTenthLookWalk = 27;
// Thirty animations: three per look, ten looks.
constexpr std::int32_t kLookAnimations = 30;
// Survival: where monsters come back, at what speed.
constexpr float kSurvivalEntryX = 77, kSurvivalEntryY = -950;
constexpr float kSurvivalSpeed = 3.0f;
constexpr std::int32_t kClimbOnLeft = 0;
constexpr std::int32_t kMonsterWalkerMachine = 2;

struct DeathSounds {
    const char* tenthLook;
    const char* other;
};
// Per monster; there is no "s4".
constexpr DeathSounds kDeathSounds[10] = {
    {"n1", "s1"}, {"n2", "s2"}, {"n3", "s3"}, {"n4", "s5"}, {"n1", "s6"},
    {"n2", "s7"}, {"n3", "s1"}, {"n4", "s2"}, {"n1", "s3"}, {"n2", "s5"},
};

// Where an escaped monster of the three difficulties waits, above the board.
struct Park {
    float x, y;
};
constexpr Park kEscapedPark[10] = {
    {77, -50},   {150, -150}, {250, -250}, {350, -350}, {450, -450},
    {550, -550}, {650, -650}, {750, -750}, {850, -850}, {950, -950},
};

// Monster10's death raises the survival growth once per threshold reached
// (115 stands twice), then once more in any case.
constexpr std::int32_t kGrowthThresholds[] = {10,  15,  25,  35,  45,  55,  65,  75,  85,  95,  105, 115,
                                              115, 125, 135, 145, 155, 165, 175, 185, 195, 205, 215};
constexpr float kGrowthStep = 0.1f;

enum class Mode { kDifficulty, kSurvival };

// The looks of survival: the current one's walking animation, from the
// counter, so that a counter between looks still names one.
std::int32_t SurvivalWalk() {
    const std::int32_t a = ((MonsterAnimation % kLookAnimations) + kLookAnimations) % kLookAnimations;
    return a - a % 3;
}
// The look after the current one; after the tenth comes the first again.
std::int32_t NextSurvivalWalk() { return (SurvivalWalk() + 3) % kLookAnimations; }

void GrowSurvivalHp(std::int32_t k) {
    SurvivalMaxHp[k] += 500.0f * HpGrowth + 500.0f;
    SurvivalHp[k] = SurvivalMaxHp[k];
}

void ThrowBurst(ParticleSystem* burst) {
    if (!burst) return;
    if (ParticleSystem* copy = burst->Spawn()) copy->SetHidden(0);
}

// MonsterDeath of "Monster<K>".
template <int K, Mode M>
void MonsterDeath(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s) return;
    constexpr int i = K - 1;
    // The newest burst still alive, else the template.
    ParticleSystem* burst = FindParticleSystem(kBurstName);
    float& hp = M == Mode::kDifficulty ? MonsterHp[i] : SurvivalHp[i];
    if (!(hp >= kDyingFloor && hp <= 0)) return;
    if (DeathHandled[i] == 0) {
        Gold += 5;
        Score += M == Mode::kDifficulty ? 8 : 1;
        DeathHandled[i] = 1;
        PlayLevelSound(s->GetAnimation() == kTenthLookWalk ? kDeathSounds[i].tenthLook : kDeathSounds[i].other);
    }
    // The monster walks on while it dies: the burst comes where it ends.
    DeathX = static_cast<std::int32_t>(s->GetX());
    DeathY = static_cast<std::int32_t>(s->GetY());
    hp = 0;
    const std::int32_t die = M == Mode::kDifficulty ? MonsterAnimation : SurvivalWalk() + 1;
    s->SetAnimation(die);
    if (!s->IsAnimationFinished(die)) return;
    ThrowBurst(burst);
    if constexpr (M == Mode::kDifficulty) {
        s->SetPosition(kKilledX, kKilledY);
        hp = kKilledHp;
        s->SetInactive(1);
        DeathHandled[i] = 0;
    } else {
        s->SetSpeed(0);
        if constexpr (K == 7) s->GetBehavior().SetStateMachineState(kMonsterWalkerMachine, kClimbOnLeft);
        s->SetPosition(kSurvivalEntryX, kSurvivalEntryY);
        const std::int32_t next = NextSurvivalWalk();
        s->SetAnimation(next);
        if constexpr (K == 10) MonsterAnimation = next;
        s->SetSpeed(kSurvivalSpeed);
        GrowSurvivalHp(i);
        DeathHandled[i] = 0;
        if constexpr (K == 10) {
            // Each step is stored back into the f32 field on its own.
            for (const std::int32_t threshold : kGrowthThresholds)
                if (Score >= threshold) HpGrowth = HpGrowth + kGrowthStep;
            HpGrowth = HpGrowth + kGrowthStep;
        }
    }
}

// MonsterExit of "Monster<K>".
template <int K, Mode M>
void MonsterExit(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s) return;
    constexpr int i = K - 1;
    if (s->GetScreenY() <= kBoardBottom) return;
    if constexpr (M == Mode::kDifficulty) {
        // A dying monster (held at 0) finishes its death below the board.
        if (MonsterHp[i] == 0) return;
        MonsterHp[i] = kEscapedHp;
        Lives -= 1;
        s->SetInactive(1);
        s->SetPosition(kEscapedPark[i].x, kEscapedPark[i].y);
    } else {
        if (SurvivalHp[i] == 0) return;
        s->SetPosition(kSurvivalEntryX, kSurvivalEntryY);
        s->SetAnimation(NextSurvivalWalk());
        Lives -= 1;
        GrowSurvivalHp(i);
        if constexpr (K == 10) HpGrowth = HpGrowth + kGrowthStep;
    }
}

// The probe of the three difficulties: one trip, then inactive at its start.
void ProbeExit(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s || s->GetScreenY() <= kBoardBottom) return;
    s->SetInactive(1);
    s->SetPosition(77, -50);
}

// Parks its owner 100 pixels above "Monster10" (no object carries it).
void ExitAboveMonster10(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s || s->GetScreenY() <= kBoardBottom) return;
    s->SetInactive(1);
    s->SetPosition(77, SpriteRef("Monster10")->GetY() - 100);
}

// The survival probe: counts the frames of a trip spent on screen, and
// walks again from the top when it leaves at the bottom.
void ProbeWatcher(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s) return;
    if (s->IsOnScreen()) VariableArray::At(owner, 0).PostIncrement();
    if (s->GetScreenY() > kBoardBottom) {
        s->SetPosition(77, -1050);
        VariableArray::At(owner, 0).SetInt(0);
    }
}

// Keeps a survival monster on the entry column: strayed to the left
// anywhere, or to the right while still above the board.
void SurvivalReentry(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s) return;
    auto backOnCourse = [s] {
        s->SetPosition(77, s->GetY());
        s->SetDirection(0, 1, 0);
    };
    if (s->GetScreenX() < 60) backOnCourse();
    if (s->GetScreenX() > 80 && s->GetScreenY() < 0) backOnCourse();
}

// One particle of a burst: from the last death point, a random direction
// and speed, yellow to white over ten frames.
template <int Slot>
void DeathBurstInit(node* owner) {
    Particle* p = ParticleFromOwner(owner);
    if (!p) return;
    // The copy being made is the newest system of the name.
    ParticleSystemRef(kBurstName)->SetPosition(static_cast<float>(DeathX + 8), static_cast<float>(DeathY + 8));
    p->SetColors(0x0000FFFF, 0x00FFFFFF);
    p->SetLife(10);
    p->SetDelay(static_cast<std::uint32_t>(RandomInt(10)));
    p->SetAngle(static_cast<float>(RandomFloat(360)));
    p->SetSpeed(static_cast<float>(RandomFloat(7)) + 0.1f);
}

template <int Slot>
void DeathBurstUpdate(node*) {}

template <int K>
void FillMonster() {
    SetBehaviorFunction(K, &MonsterDeath<K, Mode::kDifficulty>, BehaviorCarrier::kSprite);
    SetBehaviorFunction(10 + K, &MonsterDeath<K, Mode::kSurvival>, BehaviorCarrier::kSprite);
    SetBehaviorFunction(62 + K, &MonsterExit<K, Mode::kDifficulty>, BehaviorCarrier::kSprite);
    SetBehaviorFunction(72 + K, &MonsterExit<K, Mode::kSurvival>, BehaviorCarrier::kSprite);
}

template <int... K>
void FillMonsters(std::integer_sequence<int, K...>) {
    (FillMonster<K + 1>(), ...);
}

template <int Init>
void FillBurst() {
    SetBehaviorFunction(Init, &DeathBurstInit<Init>, BehaviorCarrier::kParticle);
    SetBehaviorFunction(Init + 1, &DeathBurstUpdate<Init + 1>, BehaviorCarrier::kParticle);
}

void FillLifeCycle() {
    FillMonsters(std::make_integer_sequence<int, 10>());
    SetBehaviorFunction(83, &ProbeExit, BehaviorCarrier::kSprite);
    SetBehaviorFunction(84, &ExitAboveMonster10, BehaviorCarrier::kSprite);
    SetBehaviorFunction(103, &ProbeWatcher, BehaviorCarrier::kSprite);
    SetBehaviorFunction(104, &SurvivalReentry, BehaviorCarrier::kSprite);
    // One pair per single-board level and "Network".
    FillBurst<111>();
    FillBurst<113>();
    FillBurst<115>();
    FillBurst<117>();
    FillBurst<119>();
}

const GameTableFillerRegistration registration(&FillLifeCycle);

}  // namespace
