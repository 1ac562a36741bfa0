#pragma once
// What the controllers of the single-board games share: the scene objects
// they drive by name, the start of a game, the status bar's opening and
// closing, and the conditions that read the start delay, the build countdown
// and the status bar. The controllers themselves (the three difficulties'
// wave controllers and the survival controller) bind these pieces to their
// own table slots.
//
// Every object is looked up by name at each use and nothing is kept from one
// update to the next; a name the level lacks changes nothing.
#include <cstdint>

#include "game/GameVariables.h"

class node;
class Sprite;
class Variable;

namespace controller {

// The scene objects the controllers drive.
inline constexpr char kStatusBar[] = "statusbar";
inline constexpr char kSign[] = "sign";
inline constexpr char kProbe[] = "antihax";
inline constexpr char kBuildTimer[] = "sprite_timer";
inline constexpr char kClockTick[] = "clocktick";
inline constexpr char kWelcomeText[] = "statusbar_welcome";
inline constexpr char kCheckingText[] = "statusbar_checkinghax";
inline constexpr char kBuildText[] = "statusbar_10secs";

// The status bar's animations.
enum StatusBarAnimation : std::int32_t { kBarClosed = 0, kBarOpening = 1, kBarClosing = 2, kBarOpen = 3 };

// The level's sprite or text of that name, or null.
Sprite* SceneSprite(const char* name);
Variable* SceneText(const char* name);

void SetSpriteActive(const char* name, bool active);
void SetTextHidden(const char* name, bool hidden);
void ShowAnimation(const char* sprite, std::int32_t animation);
// Local variable 0 of the named sprite: the controllers' counters. A sprite
// the level lacks gives a scratch number.
Variable& Counter(const char* sprite);
Variable& Counter(node* owner);

// Once the status bar has finished opening: open, and the text shown.
void FinishOpeningStatusBar(const char* text);
// Once the status bar has finished closing: closed and put away.
void FinishClosingStatusBar();

// GameStart: the owner's count restarts, the status bar opens, the random
// numbers are seeded from the millisecond clock and the game variables are
// reset; on every update the count rises, and the welcome shows once the bar
// is open.
void GameStart(std::int32_t entered, node* owner, GameReset reset);

// The end of a game: the page of that name is requested.
void RequestEndPage(const char* page);

// A score with something added, held within the 32 bits it is kept in (a
// loaded game may hold any values).
std::int32_t ScorePlus(std::int64_t added);

// The start delay before the first path check, in updates of the owner.
inline constexpr std::int32_t kStartDelay = 240;
bool StartDelayOver(node* owner);
bool BuildOver();
bool StatusBarClosed();

}  // namespace controller
