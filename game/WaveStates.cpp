// The wave states of the three difficulties' controllers. A set-up state
// draws the wave's hit points, lines the ten monsters up in one column above
// the board in the wave's look and opens a five-second build phase with the
// clock ticking; a start state wakes all ten at once at the wave's speed.
//
// One implementation of each role, bound per difficulty and wave at
// registration: the state function of a slot is the instantiation for its
// controller copy and wave.
#include <cstdint>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/TowerReach.h"

namespace {

constexpr std::int32_t kWaveCount = 10;
// The controller copies: "Main_Game", "Main_Game_Easy", "Main_Game_Difficult".
constexpr std::int32_t kCopyCount = 3;
constexpr std::int32_t kSetsPerWave = 7;

// The state-function slots of each copy's wave states, wave 1 first.
constexpr std::int32_t kSetupSlots[kCopyCount][kWaveCount] = {
    {207, 215, 221, 224, 230, 236, 206, 214, 222, 227},
    {285, 292, 298, 303, 308, 313, 286, 293, 302, 307},
    {365, 373, 379, 382, 388, 394, 364, 372, 380, 385},
};
constexpr std::int32_t kStartSlots[kCopyCount][kWaveCount] = {
    {211, 218, 223, 225, 233, 203, 210, 217, 220, 229},
    {289, 295, 301, 304, 310, 282, 290, 296, 299, 309},
    {369, 376, 381, 383, 391, 361, 368, 375, 378, 387},
};

// The seven hit-point values each monster of a wave draws from, per copy.
// "Main_Game" climbs by 25 from 600 times the wave; the other two spread
// around a base, with the two sets of the easy game that keep their own values.
constexpr float kHitPointSets[kCopyCount][kWaveCount][kSetsPerWave] = {
    {
        {600, 625, 650, 675, 700, 725, 750},
        {1200, 1225, 1250, 1275, 1300, 1325, 1350},
        {1800, 1825, 1850, 1875, 1900, 1925, 1950},
        {2400, 2425, 2450, 2475, 2500, 2525, 2550},
        {3000, 3025, 3050, 3075, 3100, 3125, 3150},
        {3600, 3625, 3650, 3675, 3700, 3725, 3750},
        {4200, 4225, 4250, 4275, 4300, 4325, 4350},
        {4800, 4825, 4850, 4875, 4900, 4925, 4950},
        {5400, 5425, 5450, 5475, 5500, 5525, 5550},
        {6000, 6025, 6050, 6075, 6100, 6125, 6150},
    },
    {
        {400, 450, 350, 500, 200, 375, 275},
        {900, 950, 850, 1000, 800, 975, 825},
        {1500, 1550, 1450, 1600, 1400, 1575, 1425},
        {2000, 2050, 1950, 2100, 2300, 2075, 1925},
        {2500, 2550, 2450, 2600, 2400, 2575, 2425},
        {3000, 3050, 2950, 3100, 2900, 3075, 2925},
        {3500, 3550, 3450, 3600, 3400, 3575, 3425},
        {4000, 4050, 3950, 4100, 3900, 4075, 3925},
        {4500, 4550, 4450, 4600, 4400, 4575, 4425},
        {5000, 5050, 4950, 5100, 4900, 5075, 4925},
    },
    {
        {800, 850, 750, 900, 700, 875, 725},
        {1500, 1550, 1450, 1600, 1400, 1575, 1425},
        {2200, 2250, 2150, 2300, 2100, 2275, 2125},
        {2900, 2950, 2850, 3000, 2800, 2975, 2825},
        {3600, 3650, 3550, 3700, 3500, 3675, 3525},
        {4100, 4150, 4050, 4200, 4000, 4175, 4025},
        {4800, 4850, 4750, 4900, 4700, 4875, 4725},
        {5500, 5550, 5450, 5600, 5400, 5575, 5425},
        {6200, 6250, 6150, 6300, 6100, 6275, 6125},
        {7000, 7050, 6950, 7100, 6900, 7075, 6925},
    },
};

// The same in the three copies. Wave 1 starts from the scene's column and
// look; its set-up changes neither.
struct Wave {
    float spacing;     // between two monsters of the column
    float setupSpeed;  // the wave speed during the build phase (the last wave's)
    float startSpeed;  // the speed the wave walks at
};
constexpr Wave kWaves[kWaveCount] = {
    {100, 1.5f, 1.5f}, {100, 1.5f, 1.5f}, {150, 1.5f, 2.0f}, {150, 2.0f, 2.0f}, {200, 2.0f, 3.0f},
    {200, 3.0f, 3.0f}, {250, 3.0f, 4.0f}, {250, 4.0f, 4.0f}, {300, 4.0f, 5.0f}, {350, 5.0f, 6.0f},
};

constexpr float kColumnX = 77;
constexpr float kColumnTop = -100;  // "Monster1"; each further monster stands higher
constexpr std::int32_t kBuildSeconds = 5;
constexpr std::int32_t kLookAnimations = 3;
constexpr std::int32_t kStatusBarClosed = 0, kStatusBarClosing = 2;

std::int32_t WalkAnimation(std::int32_t wave) { return kLookAnimations * (wave - 1); }
std::int32_t DieAnimation(std::int32_t wave) { return WalkAnimation(wave) + 1; }

// The level's sprite of that name; a name the level lacks is left alone.
template <class Action>
void WithSprite(const char* name, Action action) {
    if (Sprite* s = FindSpriteByName(name)) action(*s);
}

void SetActive(const char* name, bool active) {
    WithSprite(name, [active](Sprite& s) { s.SetInactive(active ? 0 : 1); });
}

void SetTextHidden(const char* name, bool hidden) {
    if (Variable* text = FindVariable(name)) text->SetHidden(hidden ? 1 : 0);
}

// Every monster draws its own index into the wave's seven values, in name order.
void DrawHitPoints(std::int32_t copy, std::int32_t wave) {
    const float* set = kHitPointSets[copy][wave - 1];
    for (std::int32_t k = 0; k < towers::kMonsterCount; ++k) GameVariables::MonsterHp[k] = set[RandomInt(kSetsPerWave)];
}

void WaveSetup(std::int32_t copy, std::int32_t wave, std::int32_t entered) {
    if (wave == 1) {
        if (!entered) return;
        SetActive("clocktick", true);
        SetActive("sprite_timer", true);
        WithSprite("sign", [](Sprite& s) { s.SetVisible(0); });
        SetTextHidden("statusbar_checkinghax", true);
        SetTextHidden("statusbar_10secs", false);
        DrawHitPoints(copy, wave);
        return;
    }
    const Wave& w = kWaves[wave - 1];
    if (entered) {
        SetActive("clocktick", true);
        GameVariables::MonsterSpeed = w.setupSpeed;
        SetTextHidden("statusbar_checkinghax", true);
        WithSprite("statusbar", [](Sprite& s) { s.SetAnimation(kStatusBarClosing); });
        DrawHitPoints(copy, wave);
        for (std::int32_t j = towers::kMonsterCount; j >= 1; --j)
            WithSprite(towers::kMonsterNames[j - 1], [&](Sprite& s) {
                s.SetPosition(kColumnX, kColumnTop - w.spacing * static_cast<float>(j - 1), 0);
            });
        for (const char* name : towers::kMonsterNames)
            WithSprite(name, [wave](Sprite& s) { s.SetAnimation(WalkAnimation(wave)); });
        GameVariables::Wave = wave;
        GameVariables::BuildCountdown = kBuildSeconds;
        SetActive("sprite_timer", true);
        WithSprite("sign", [](Sprite& s) { s.SetVisible(0); });
    }
    // The status bar the path check opened closes during the build phase.
    WithSprite("statusbar", [](Sprite& s) {
        if (!s.IsAnimationFinished(kStatusBarClosing)) return;
        s.SetAnimation(kStatusBarClosed);
        s.SetInactive(1);
    });
}

void WaveStart(std::int32_t wave, std::int32_t entered) {
    if (!entered) return;
    const Wave& w = kWaves[wave - 1];
    PlayLevelSound(wave == 1 ? "en1" : "en2");
    // Before wave 1 the ticking already stopped with the status bar.
    if (wave != 1) SetActive("clocktick", false);
    SetActive("sprite_timer", false);
    for (const char* name : towers::kMonsterNames)
        WithSprite(name, [&](Sprite& s) {
            s.SetInactive(0);
            s.SetSpeed(w.startSpeed);
        });
    if (wave != 1) GameVariables::MonsterAnimation = DieAnimation(wave);
    GameVariables::MonsterSpeed = w.startSpeed;
}

template <std::int32_t Copy, std::int32_t W>
void WaveSetupState(std::int32_t entered, node*) {
    WaveSetup(Copy, W, entered);
}

template <std::int32_t Copy, std::int32_t W>
void WaveStartState(std::int32_t entered, node*) {
    WaveStart(W, entered);
}

template <std::int32_t Copy, std::int32_t... I>
void FillCopy(std::integer_sequence<std::int32_t, I...>) {
    (SetStateFunction(kSetupSlots[Copy][I], &WaveSetupState<Copy, I + 1>), ...);
    (SetStateFunction(kStartSlots[Copy][I], &WaveStartState<Copy, I + 1>), ...);
}

void Fill() {
    constexpr auto waves = std::make_integer_sequence<std::int32_t, kWaveCount>{};
    FillCopy<0>(waves);
    FillCopy<1>(waves);
    FillCopy<2>(waves);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
