// The wave controller of the three difficulties: one game from the level's
// start to its end page. It resets the game, greets the player for four
// seconds, sends the path probe, then plays ten waves, each set up with a
// build phase, released, and followed by a path check; after the last check
// the gold and the clock's time left go to the score and the difficulty's
// end page follows. Running out of lives ends a game from the lives text.
//
// The game file holds three copies of one design, numbered apart ("Main_Game"
// and "Main_Game_Difficult" alike, "Main_Game_Easy" in another order). One
// implementation serves them: each copy is its table of states (a role and a
// wave per state) and its table of condition slots, and every slot is bound
// to the role's body at registration. The wave set-up and start states have
// their own family; this one fills the other roles' slots.
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/world/Sprite.h"
#include "game/GameController.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/PathCheck.h"

namespace controller {

namespace {

enum class Role : std::uint8_t {
    kGameStart,
    kFirstPathCheck,
    kWaveSetup,
    kCloseStatusBar,
    kWaveStart,
    kPathCheck,  // after the state's wave
    kFinalPathCheck,
    kGameWon,
    kPathCheckFailed,
};

struct State {
    Role role;
    std::int8_t wave = 0;
};

enum class Test : std::uint8_t {
    kNone,
    kStartDelayOver,
    kBuildOver,
    kStatusBarClosed,
    kWaveCleared,
    kProbeGone,
    kProbeStuck,
    kProbeInactive,
};

constexpr std::int32_t kStateCount = 35;
constexpr std::int32_t kConditionCount = 44;

using R = Role;
constexpr State kStatesNormalAndDifficult[kStateCount] = {
    {R::kPathCheck, 3},  {R::kWaveStart, 6},  {R::kFirstPathCheck}, {R::kPathCheck, 4}, {R::kWaveSetup, 7},
    {R::kWaveSetup, 1},  {R::kFinalPathCheck}, {R::kPathCheck, 5},  {R::kWaveStart, 7}, {R::kWaveStart, 1},
    {R::kGameWon},       {R::kPathCheck, 6},  {R::kWaveSetup, 8},   {R::kWaveSetup, 2}, {R::kPathCheck, 7},
    {R::kWaveStart, 8},  {R::kWaveStart, 2},  {R::kPathCheck, 8},   {R::kWaveStart, 9}, {R::kWaveSetup, 3},
    {R::kWaveSetup, 9},  {R::kWaveStart, 3},  {R::kWaveSetup, 4},   {R::kWaveStart, 4}, {R::kPathCheck, 9},
    {R::kWaveSetup, 10}, {R::kPathCheckFailed}, {R::kWaveStart, 10}, {R::kWaveSetup, 5}, {R::kGameStart},
    {R::kPathCheck, 1},  {R::kWaveStart, 5},  {R::kCloseStatusBar}, {R::kPathCheck, 2}, {R::kWaveSetup, 6},
};
constexpr State kStatesEasy[kStateCount] = {
    {R::kFirstPathCheck}, {R::kWaveStart, 6}, {R::kPathCheck, 3},  {R::kFinalPathCheck}, {R::kWaveSetup, 1},
    {R::kWaveSetup, 7},   {R::kPathCheck, 4}, {R::kGameWon},       {R::kWaveStart, 1},   {R::kWaveStart, 7},
    {R::kPathCheck, 5},   {R::kWaveSetup, 2}, {R::kWaveSetup, 8},  {R::kPathCheck, 6},   {R::kWaveStart, 2},
    {R::kWaveStart, 8},   {R::kPathCheck, 7}, {R::kWaveSetup, 3},  {R::kWaveStart, 9},   {R::kPathCheck, 8},
    {R::kWaveStart, 3},   {R::kWaveSetup, 9}, {R::kWaveSetup, 4},  {R::kWaveStart, 4},   {R::kPathCheck, 9},
    {R::kPathCheckFailed}, {R::kWaveSetup, 10}, {R::kWaveSetup, 5}, {R::kWaveStart, 10}, {R::kWaveStart, 5},
    {R::kPathCheck, 1},   {R::kGameStart},    {R::kWaveSetup, 6},  {R::kPathCheck, 2},   {R::kCloseStatusBar},
};

// A copy's condition slots, by what they test.
struct ConditionSlots {
    std::int32_t startDelayOver;
    std::int32_t buildOver[10];
    std::int32_t statusBarClosed;
    std::int32_t waveCleared[10];
    std::int32_t probeGone[10];
    std::int32_t probeStuck[11];
    std::int32_t probeInactive;
};

struct Copy {
    const State* states;
    std::int32_t firstState;      // the state function of state 0; state s uses firstState + s
    std::int32_t firstCondition;  // the conditions follow the state functions
    std::int32_t probeLimit;      // updates the probe may walk in one check
    const char* endPage;
    ConditionSlots conditions;
};

constexpr char kNormalEnd[] = "End_Game_Normal";
constexpr char kEasyEnd[] = "End_Game_Easy";
constexpr char kDifficultEnd[] = "End_Game_Difficult";

constexpr Copy kCopies[] = {
    // State machine 16, "Main_Game".
    {kStatesNormalAndDifficult, 202, 237, 2500, kNormalEnd,
     {271,
      {239, 240, 243, 250, 253, 260, 270, 273, 274, 279},
      237,
      {238, 242, 247, 255, 256, 258, 261, 262, 276, 277},
      {244, 248, 249, 259, 264, 265, 266, 267, 272, 278},
      {241, 245, 246, 251, 254, 257, 263, 268, 269, 275, 280},
      252}},
    // State machine 17, "Main_Game_Easy".
    {kStatesEasy, 281, 316, 1500, kEasyEnd,
     {353,
      {316, 320, 322, 330, 333, 338, 349, 350, 354, 357},
      318,
      {317, 323, 327, 334, 335, 337, 340, 342, 355, 356},
      {321, 326, 331, 339, 343, 344, 345, 346, 351, 358},
      {319, 324, 325, 329, 332, 336, 341, 347, 348, 352, 359},
      328}},
    // State machine 18, "Main_Game_Difficult".
    {kStatesNormalAndDifficult, 360, 395, 1500, kDifficultEnd,
     {429,
      {397, 398, 402, 408, 411, 418, 428, 432, 433, 437},
      395,
      {396, 401, 405, 414, 415, 416, 419, 420, 434, 435},
      {403, 406, 407, 417, 424, 425, 426, 427, 431, 436},
      {399, 400, 404, 409, 412, 413, 421, 422, 423, 430, 438},
      410}},
};
constexpr std::int32_t kCopyCount = static_cast<std::int32_t>(std::size(kCopies));

// What each condition slot of a copy tests, from its slot lists; the lists
// must name every slot of the copy's run exactly once.
constexpr std::array<Test, kConditionCount> ConditionTests(const Copy& copy) {
    std::array<Test, kConditionCount> tests{};
    auto put = [&](std::int32_t slot, Test test) {
        const std::int32_t i = slot - copy.firstCondition;
        if (i < 0 || i >= kConditionCount || tests[i] != Test::kNone) throw "a condition slot outside the run or twice";
        tests[i] = test;
    };
    const ConditionSlots& c = copy.conditions;
    put(c.startDelayOver, Test::kStartDelayOver);
    put(c.statusBarClosed, Test::kStatusBarClosed);
    put(c.probeInactive, Test::kProbeInactive);
    for (std::int32_t s : c.buildOver) put(s, Test::kBuildOver);
    for (std::int32_t s : c.waveCleared) put(s, Test::kWaveCleared);
    for (std::int32_t s : c.probeGone) put(s, Test::kProbeGone);
    for (std::int32_t s : c.probeStuck) put(s, Test::kProbeStuck);
    for (Test t : tests)
        if (t == Test::kNone) throw "a condition slot of the run without a test";
    return tests;
}

template <std::int32_t C>
constexpr std::array<Test, kConditionCount> kConditionTests = ConditionTests(kCopies[C]);

static_assert(kCopies[0].firstState + kStateCount == kCopies[0].firstCondition);
static_assert(kCopies[1].firstState + kStateCount == kCopies[1].firstCondition);
static_assert(kCopies[2].firstState + kStateCount == kCopies[2].firstCondition);

// ---- the roles of this family ----

void CloseStatusBar(std::int32_t entered) {
    if (entered) {
        SetSpriteActive(kClockTick, false);
        SetTextHidden(kBuildText, true);
        ShowAnimation(kStatusBar, kBarClosing);
    }
    FinishClosingStatusBar();
}

// The gold and the seconds left on the clock (negative once it has run
// out) go to the score.
void GameWon(std::int32_t entered, const char* endPage) {
    if (!entered) return;
    GameVariables::Score = ScorePlus(GameVariables::Gold);
    GameVariables::Score = ScorePlus(std::int64_t{GameVariables::ClockMinutes} * 60 + GameVariables::ClockSeconds);
    RequestEndPage(endPage);
}

// Killed (-1000) or escaped (-600), compared exactly: any other value, a
// death not yet handled included, keeps the wave running.
bool WaveCleared() {
    for (const float hp : GameVariables::MonsterHp)
        if (!(hp == -1000.0f || hp == -600.0f)) return false;
    return true;
}

void RunState(const Copy& copy, const State& state, std::int32_t entered, node* owner) {
    switch (state.role) {
        case Role::kGameStart: GameStart(entered, owner, GameReset::kDifficultyStart); break;
        case Role::kFirstPathCheck: FirstPathCheck(entered); break;
        case Role::kCloseStatusBar: CloseStatusBar(entered); break;
        case Role::kPathCheck: PathCheckAfterWave(state.wave, entered); break;
        case Role::kFinalPathCheck: FinalPathCheck(entered); break;
        case Role::kGameWon: GameWon(entered, copy.endPage); break;
        case Role::kPathCheckFailed: PathCheckFailed(entered); break;
        case Role::kWaveSetup:
        case Role::kWaveStart: break;  // the wave states' own family
    }
}

bool Holds(const Copy& copy, Test test, node* owner) {
    switch (test) {
        case Test::kStartDelayOver: return StartDelayOver(owner);
        case Test::kBuildOver: return BuildOver();
        case Test::kStatusBarClosed: return StatusBarClosed();
        case Test::kWaveCleared: return WaveCleared();
        case Test::kProbeGone: return ProbeGone();
        case Test::kProbeStuck: return ProbeStuck(copy.probeLimit);
        case Test::kProbeInactive: return ProbeInactive();
        case Test::kNone: break;
    }
    return false;
}

// ---- binding per slot ----

template <std::int32_t C, std::int32_t S>
void StateSlot(std::int32_t entered, node* owner) {
    RunState(kCopies[C], kCopies[C].states[S], entered, owner);
}

template <std::int32_t C, std::int32_t I>
bool ConditionSlot(node* owner) {
    return Holds(kCopies[C], kConditionTests<C>[I], owner);
}

template <std::int32_t C, std::int32_t... S>
void FillStates(std::integer_sequence<std::int32_t, S...>) {
    const Copy& copy = kCopies[C];
    auto put = [&](std::int32_t s, StateFunction f) {
        const Role role = copy.states[s].role;
        if (role != Role::kWaveSetup && role != Role::kWaveStart) SetStateFunction(copy.firstState + s, f);
    };
    (put(S, &StateSlot<C, S>), ...);
}

template <std::int32_t C, std::int32_t... I>
void FillConditions(std::integer_sequence<std::int32_t, I...>) {
    (SetConditionFunction(kCopies[C].firstCondition + I, &ConditionSlot<C, I>), ...);
}

template <std::int32_t... C>
void FillCopies(std::integer_sequence<std::int32_t, C...>) {
    (FillStates<C>(std::make_integer_sequence<std::int32_t, kStateCount>{}), ...);
    (FillConditions<C>(std::make_integer_sequence<std::int32_t, kConditionCount>{}), ...);
}

void Fill() { FillCopies(std::make_integer_sequence<std::int32_t, kCopyCount>{}); }

const GameTableFillerRegistration registration(&Fill);

}  // namespace

}  // namespace controller
