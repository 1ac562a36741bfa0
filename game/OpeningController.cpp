// The opening show of "Opening": one state machine on the invisible sprite
// "controller" fades the logo cards in and out, sends the title away and
// raises the ten slides one at a time; a key on the level's map leaves for
// the menu at any moment. The show keeps time in updates with the
// controller's local variable 0.
//
// Every state does a short list of things on entry and a short list on every
// update (the update of entry included); the tables below say which, in the
// order the show runs. Each state and each condition still has its own slot
// and its own function: the templates bind one table row per slot.
#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/AudioServices.h"
#include "engine/core/Variable.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "game/GameTables.h"
#include "game/VariableArray.h"

namespace {

constexpr std::int32_t kFirstStateSlot = 774;  // state n has slot 774 + n
constexpr std::int32_t kStateCount = 31;
constexpr std::int32_t kFirstConditionSlot = 805;
constexpr std::int32_t kConditionCount = 29;
constexpr std::int32_t kHoldUpdates = 180;       // a card or slide stays while the counter is not above it
constexpr std::int32_t kJointFadeUpdates = 60;   // the second logo and "why" fade out together
constexpr float kSlideSpeed = 1.5f;

// Card animations: black, fading in, shown, fading out.
constexpr std::int32_t kBlack = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3;

enum class Op : std::uint8_t {
    kNone,
    kCounterReset,  // counter := 0
    kCounterUp,     // counter + 1
    kAnimate,       // sprite shows animation a
    kSettle,        // sprite that finished animation a shows animation b
    kDelete,        // sprite marked for deletion
    kActivate,      // sprite made active
    kSpeed,         // sprite's speed := v
    kSendUp,        // sprite's direction := (0, -1), no smoothing
};

struct Action {
    Op op = Op::kNone;
    const char* sprite = nullptr;
    std::int32_t a = 0, b = 0;
    float v = 0;
};

struct Step {
    std::int32_t state;
    std::array<Action, 5> onEntry;
    std::array<Action, 3> everyUpdate;
};

constexpr Action CounterReset() { return {Op::kCounterReset}; }
constexpr Action CounterUp() { return {Op::kCounterUp}; }
constexpr Action Animate(const char* s, std::int32_t a) { return {Op::kAnimate, s, a}; }
constexpr Action Settle(const char* s, std::int32_t from, std::int32_t to) { return {Op::kSettle, s, from, to}; }
constexpr Action Delete(const char* s) { return {Op::kDelete, s}; }
constexpr Action Activate(const char* s) { return {Op::kActivate, s}; }
constexpr Action Speed(const char* s, float v) { return {Op::kSpeed, s, 0, 0, v}; }
constexpr Action SendUp(const char* s) { return {Op::kSendUp, s}; }

constexpr char kTyk[] = "tyk", kTyk2[] = "tyk2", kWhy[] = "why", kTitle[] = "qv", kNotice[] = "zwcpright";
constexpr const char* kSlide[11] = {nullptr,  "Slide1", "Slide2", "Slide3", "Slide4", "Slide5",
                                    "Slide6", "Slide7", "Slide8", "Slide9", "Slide10"};

// A slide rises while the previous one moves on out of view; it stops once
// it fills the screen and stays for the hold.
constexpr Step SlideRises(std::int32_t state, std::int32_t k) {
    return {state, {CounterReset(), Speed(kSlide[k - 1], kSlideSpeed), Activate(kSlide[k])}, {}};
}
constexpr Step SlideStops(std::int32_t state, std::int32_t k) {
    return {state, {Speed(kSlide[k], 0)}, {CounterUp()}};
}
constexpr Step Hold(std::int32_t state) { return {state, {CounterReset()}, {CounterUp()}}; }

// The show in the order it runs; the state numbers are the game file's.
constexpr std::array<Step, kStateCount> kShow = {{
    {7, {Animate(kTyk, kFadingIn)}, {Settle(kTyk, kFadingIn, kShown)}},
    Hold(11),
    {13, {CounterReset(), Animate(kTyk, kFadingOut)}, {Settle(kTyk, kFadingOut, kBlack)}},
    {16, {Delete(kTyk), Animate(kTyk2, kFadingIn)}, {Settle(kTyk2, kFadingIn, kShown)}},
    Hold(19),
    {26, {Animate(kWhy, kFadingIn)}, {Settle(kWhy, kFadingIn, kShown)}},
    Hold(28),
    {30,
     {CounterReset(), Animate(kTyk2, kFadingOut), Animate(kWhy, kFadingOut)},
     {CounterUp(), Settle(kTyk2, kFadingOut, kBlack), Settle(kWhy, kFadingOut, kBlack)}},
    {2,
     {CounterReset(), Delete(kTyk2), Delete(kWhy), Animate(kTitle, kFadingIn), Animate(kNotice, kFadingIn)},
     {Settle(kTitle, kFadingIn, kShown), Settle(kNotice, kFadingIn, kShown)}},
    Hold(24),
    {5, {Animate(kNotice, kFadingOut), SendUp(kTitle)}, {}},
    {14, {CounterReset(), Activate(kSlide[1])}, {Settle(kNotice, kFadingOut, kBlack)}},
    {17, {Delete(kNotice), Speed(kSlide[1], 0)}, {CounterUp()}},
    SlideRises(20, 2), SlideStops(21, 2),
    SlideRises(18, 3), SlideStops(27, 3),
    SlideRises(29, 4), SlideStops(1, 4),
    SlideRises(4, 5),  SlideStops(8, 5),
    SlideRises(0, 6),  SlideStops(3, 6),
    SlideRises(6, 7),  SlideStops(10, 7),
    SlideRises(25, 8), SlideStops(9, 8),
    SlideRises(12, 9), SlideStops(15, 9),
    SlideRises(22, 10), SlideStops(23, 10),
}};

enum class Test : std::uint8_t {
    kShows,                // sprite shows animation a
    kCounterOver,          // counter > n
    kArrived,              // slide's map-relative y below 0: its top has passed the top of the screen
    kShowsAndCounterOver,  // both
};

struct Condition {
    std::int32_t slot;
    Test test;
    const char* sprite = nullptr;
    std::int32_t a = 0, n = 0;
};

constexpr Condition CounterOver(std::int32_t slot, std::int32_t n = kHoldUpdates) {
    return {slot, Test::kCounterOver, nullptr, 0, n};
}
constexpr Condition Arrived(std::int32_t slot, std::int32_t k) { return {slot, Test::kArrived, kSlide[k]}; }
constexpr Condition Shows(std::int32_t slot, const char* s, std::int32_t a) { return {slot, Test::kShows, s, a}; }

constexpr std::array<Condition, kConditionCount> kConditions = {{
    Arrived(805, 5),
    CounterOver(806),
    Arrived(807, 6),
    Arrived(808, 4),
    CounterOver(809),
    Shows(810, kTyk, kBlack),
    {811, Test::kShowsAndCounterOver, kTyk2, kBlack, kJointFadeUpdates},
    CounterOver(812),
    Arrived(813, 9),
    Arrived(814, 7),
    CounterOver(815),
    Shows(816, kTyk, kShown),
    Shows(817, kTitle, kShown),
    Shows(818, kWhy, kShown),
    CounterOver(819),
    Arrived(820, 1),
    CounterOver(821),
    Arrived(822, 8),
    CounterOver(823),
    Arrived(824, 3),
    Shows(825, kTyk2, kShown),
    CounterOver(826),
    CounterOver(827),
    Arrived(828, 10),
    CounterOver(829),
    CounterOver(830),
    Arrived(831, 2),
    CounterOver(832),
    CounterOver(833),
}};

constexpr const Step& StepOfState(std::int32_t state) {
    for (const Step& s : kShow)
        if (s.state == state) return s;
    return kShow[0];  // not reached: every state has its step (checked below)
}

constexpr bool EveryStateOnce() {
    for (std::int32_t n = 0; n < kStateCount; ++n) {
        int seen = 0;
        for (const Step& s : kShow) seen += s.state == n;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(EveryStateOnce(), "the show names each of the 31 states once");

constexpr bool ConditionsInSlotOrder() {
    for (std::int32_t i = 0; i < kConditionCount; ++i)
        if (kConditions[i].slot != kFirstConditionSlot + i) return false;
    return true;
}
static_assert(ConditionsInSlotOrder(), "one condition per slot, 805 to 833");

Variable& Counter(node* owner) { return VariableArray::At(owner, 0); }

void Perform(const Action& action, node* owner) {
    switch (action.op) {
        case Op::kNone: return;
        case Op::kCounterReset: Counter(owner).SetInt(0); return;
        case Op::kCounterUp: Counter(owner).PostIncrement(); return;
        default: break;
    }
    SpriteRef sprite(action.sprite);
    switch (action.op) {
        case Op::kAnimate: sprite->SetAnimation(action.a); break;
        case Op::kSettle:
            if (sprite->IsAnimationFinished(action.a)) sprite->SetAnimation(action.b);
            break;
        case Op::kDelete: sprite->MarkForDeletion(1); break;
        case Op::kActivate: sprite->SetInactive(0); break;
        case Op::kSpeed: sprite->SetSpeed(action.v); break;
        case Op::kSendUp: sprite->SetDirection(0, -1, 0); break;
        default: break;
    }
}

template <std::int32_t State>
void ShowState(std::int32_t entered, node* owner) {
    constexpr const Step& step = StepOfState(State);
    if (entered)
        for (const Action& a : step.onEntry) Perform(a, owner);
    for (const Action& a : step.everyUpdate) Perform(a, owner);
}

template <std::int32_t Index>
bool ShowCondition(node* owner) {
    constexpr const Condition& c = kConditions[Index];
    switch (c.test) {
        case Test::kShows: return SpriteRef(c.sprite)->GetAnimation() == c.a;
        case Test::kCounterOver: return Counter(owner).GreaterThanInt(c.n);
        case Test::kArrived: return SpriteRef(c.sprite)->GetY() < 0.0f;
        case Test::kShowsAndCounterOver:
            return SpriteRef(c.sprite)->GetAnimation() == c.a && Counter(owner).GreaterThanInt(c.n);
    }
    return false;
}

// Space, else Return, else Esc leaves for the menu, the music stopped first.
// Esc is also the level's quit key, which the frame handles before this runs.
void SkipOpening(node*) {
    if (!TheKeyboard || !TheGame) return;
    const bool skip = TheKeyboard->WasKeyPressed(platform::keys::Space) ||
                      TheKeyboard->WasKeyPressed(platform::keys::Return) ||
                      TheKeyboard->WasKeyPressed(platform::keys::Escape);
    if (!skip) return;
    if (node* march = Audio().FindSoundByName("March")) Audio().StopSound(march);
    TheGame->RequestLevelChangeByName("Menu");
}

template <std::int32_t... States>
void FillStates(std::integer_sequence<std::int32_t, States...>) {
    (SetStateFunction(kFirstStateSlot + States, &ShowState<States>), ...);
}

template <std::int32_t... Indices>
void FillConditions(std::integer_sequence<std::int32_t, Indices...>) {
    (SetConditionFunction(kFirstConditionSlot + Indices, &ShowCondition<Indices>), ...);
}

void FillOpening() {
    FillStates(std::make_integer_sequence<std::int32_t, kStateCount>{});
    FillConditions(std::make_integer_sequence<std::int32_t, kConditionCount>{});
    SetBehaviorFunction(107, &SkipOpening, BehaviorCarrier::kObject);
}

const GameTableFillerRegistration registration(&FillOpening);

}  // namespace
