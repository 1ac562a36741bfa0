// The buttons of "Menu" and of the information pages: each is a
// ButtonMachine on the page's pointer whose click plays "mclick" and then
// asks for a level, quits, or shows one group of menu buttons in place of
// another. A machine is bound to its target, not to a button: one page
// machine serves the "next" button of one page and the "previous" button of
// the next.
//
// The menu buttons show animation 0 when idle and 1 when the pointer is on
// them; the page buttons and the hall-of-fame button keep the animation
// their scene gives them.
#include <array>
#include <cstdint>

#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "game/ButtonMachine.h"
#include "game/GameServices.h"
#include "game/GameTables.h"

namespace {

constexpr char kMenuPointer[] = "menu_cursor";
constexpr char kPagePointer[] = "instruct1cursor";
constexpr char kClickSound[] = "mclick";

// Targets. "menuinstruct1" names no level: machine 28, which no button
// carries, asks for it and only its sound is heard.
constexpr char kMenuInstruct1[] = "menuinstruct1";
constexpr char kMenu[] = "Menu";
constexpr char kInstruct1[] = "instruct1";
constexpr char kInstruct2[] = "instruct2";
constexpr char kInstruct3[] = "instruct3";
constexpr char kInstruct4[] = "instruct4";
constexpr char kInstruct5[] = "instruct5";
constexpr char kInstruct6[] = "instruct6";
constexpr char kStory[] = "story";
constexpr char kHallOfFame[] = "halloffameinfo";
constexpr char kNetwork[] = "Network";
constexpr char kEasy[] = "Main_Game_Easy";
constexpr char kNormal[] = "Main_Game";
constexpr char kDifficult[] = "Main_Game_Difficult";
constexpr char kSurvival[] = "Survival_Mode";

// The groups of menu buttons, in the order they are hidden and shown. The
// main group comes back from the difficulty group without the network entry,
// which starts hidden, so the network group stays out of reach.
struct Group {
    std::array<const char*, 6> names{};
    std::size_t count = 0;
};
constexpr Group kMainGroup{
    {"menu_instructions", "menu_newgame", "menu_network", "menu_story", "menu_quit"}, 5};
constexpr Group kMainGroupWithoutNetwork{{"menu_instructions", "menu_newgame", "menu_story", "menu_quit"}, 4};
constexpr Group kDifficultyGroup{{"menu_sdifficulty", "menu_difficulty_easy", "menu_difficulty_normal",
                                  "menu_difficulty_difficult", "menu_difficulty_back", "menu_survival_mode"},
                                 6};
constexpr Group kNetworkGroup{{"menu_network2", "menu_network_network", "menu_network_i", "menu_network_back"}, 4};

// ---- click actions, on entry of Click ----

template <std::int32_t Slot, const char* Level>
void RequestLevel(std::int32_t entered, node*) {
    if (!entered) return;
    PlayLevelSound(kClickSound);
    if (TheGame) TheGame->RequestLevelChangeByName(Level);
}

template <std::int32_t Slot>
void QuitProgram(std::int32_t entered, node*) {
    if (!entered) return;
    PlayLevelSound(kClickSound);
    if (TheGame) TheGame->RequestQuit();
}

// Hidden is invisible and inactive; each step goes over the whole group
// before the next.
template <std::int32_t Slot, const Group& Goes, const Group& Comes>
void SwitchGroup(std::int32_t entered, node*) {
    if (!entered) return;
    PlayLevelSound(kClickSound);
    for (std::size_t i = 0; i < Goes.count; ++i) SpriteRef(Goes.names[i])->SetVisible(0);
    for (std::size_t i = 0; i < Goes.count; ++i) SpriteRef(Goes.names[i])->SetInactive(1);
    for (std::size_t i = 0; i < Comes.count; ++i) SpriteRef(Comes.names[i])->SetVisible(1);
    for (std::size_t i = 0; i < Comes.count; ++i) SpriteRef(Comes.names[i])->SetInactive(0);
}

// The click condition of these buttons is the press alone.
template <std::int32_t Slot>
bool Pressed(node*) {
    return buttons::ButtonWentDown();
}

// ---- binding a machine's slots ----

// The slots of one machine: the Idle, Hover and Click state functions
// (-1 where the state has none) and the touch, no-touch and press
// conditions.
struct Slots {
    std::int32_t idle, hover, click, touch, noTouch, press;
};

template <Slots S, const char* Pointer, StateFunction Click>
void BindButton() {
    using namespace buttons;
    if constexpr (S.idle >= 0) SetStateFunction(S.idle, &ShowOnEntry<S.idle, 0>);
    if constexpr (S.hover >= 0) SetStateFunction(S.hover, &ShowOnEntry<S.hover, 1>);
    SetStateFunction(S.click, Click);
    SetConditionFunction(S.touch, &Touches<S.touch, Pointer>);
    SetConditionFunction(S.noTouch, &DoesNotTouch<S.noTouch, Pointer>);
    SetConditionFunction(S.press, &Pressed<S.press>);
}

// A menu button whose click asks for a level.
template <Slots S, const char* Level>
void MenuLevelButton() {
    BindButton<S, kMenuPointer, &RequestLevel<S.click, Level>>();
}

// A page button (no Idle or Hover function) whose click asks for a level.
template <Slots S, const char* Level>
void PageLevelButton() {
    static_assert(S.idle < 0 && S.hover < 0);
    BindButton<S, kPagePointer, &RequestLevel<S.click, Level>>();
}

template <Slots S, const Group& Goes, const Group& Comes>
void GroupSwitchButton() {
    BindButton<S, kMenuPointer, &SwitchGroup<S.click, Goes, Comes>>();
}

void FillMenuButtons() {
    MenuLevelButton<Slots{485, 486, 487, 488, 489, 490}, kMenuInstruct1>();  // 28
    MenuLevelButton<Slots{491, 492, 493, 495, 494, 496}, kInstruct1>();      // 29
    // 30 and 31 number their states Hover, Click, Idle; the slots are the same.
    PageLevelButton<Slots{-1, -1, 497, 499, 500, 498}, kInstruct1>();  // 30
    PageLevelButton<Slots{-1, -1, 501, 503, 504, 502}, kInstruct2>();  // 31
    PageLevelButton<Slots{-1, -1, 505, 507, 506, 508}, kInstruct3>();  // 32
    PageLevelButton<Slots{-1, -1, 509, 510, 511, 512}, kInstruct4>();  // 33
    PageLevelButton<Slots{-1, -1, 513, 515, 514, 516}, kInstruct5>();  // 34
    PageLevelButton<Slots{-1, -1, 517, 518, 519, 520}, kInstruct6>();  // 35
    PageLevelButton<Slots{-1, -1, 521, 522, 523, 524}, kMenu>();       // 36
    MenuLevelButton<Slots{525, 526, 527, 528, 529, 530}, kStory>();    // 37
    GroupSwitchButton<Slots{531, 532, 533, 534, 535, 536}, kMainGroup, kDifficultyGroup>();  // 38
    GroupSwitchButton<Slots{537, 538, 539, 541, 540, 542}, kMainGroup, kNetworkGroup>();     // 39
    BindButton<Slots{543, 544, 545, 547, 546, 548}, kMenuPointer, &QuitProgram<545>>();     // 40
    MenuLevelButton<Slots{549, 550, 551, 552, 553, 554}, kNetwork>();    // 41
    MenuLevelButton<Slots{555, 556, 557, 559, 558, 560}, kEasy>();       // 42
    MenuLevelButton<Slots{561, 562, 563, 564, 565, 566}, kNormal>();     // 43
    MenuLevelButton<Slots{567, 568, 569, 571, 570, 572}, kDifficult>();  // 44
    GroupSwitchButton<Slots{573, 574, 575, 576, 577, 578}, kDifficultyGroup, kMainGroupWithoutNetwork>();  // 45
    GroupSwitchButton<Slots{579, 580, 581, 583, 582, 584}, kNetworkGroup, kMainGroup>();                   // 46
    MenuLevelButton<Slots{585, 586, 587, 589, 588, 590}, kSurvival>();  // 47
    // 48, the hall-of-fame button: no Idle or Hover function, on the menu's pointer.
    BindButton<Slots{-1, -1, 591, 593, 592, 594}, kMenuPointer, &RequestLevel<591, kHallOfFame>>();
}

const GameTableFillerRegistration registration(&FillMenuButtons);

}  // namespace
