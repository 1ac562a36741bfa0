#pragma once
// The monster walkers: state machines that only choose a walking direction.
// The engine moves a monster by its speed along its direction every frame;
// a walker's state functions point it (sometimes after a small jump) and its
// conditions look a few pixels ahead with the sprite's ray tests.
//
// Every walker of the game is made of the two pieces below, bound per table
// slot at registration: WalkerState<slot, step> and WalkerCondition<slot,
// looks...>. The slot makes each table entry a function of its own, as the
// content names every slot by its own index even where two do the same.
#include <cstdint>

#include "engine/world/Sprite.h"
#include "game/GameServices.h"

namespace walker {

// Ray directions, as the sprite's ray tests number them.
inline constexpr std::uint32_t kRight = RIGHT, kLeft = LEFT, kDown = DOWN, kUp = UP;

// A state's entry: the position moved by (dx, dy), then the new direction.
struct Step {
    std::int32_t dx = 0, dy = 0;
    std::uint32_t direction = kDown;
};

// One look ahead: a test, a direction and a distance in pixels.
struct Look {
    enum Test : std::uint8_t {
        kPathFree,        // neither a built tower nor the map within the distance
        kPathBlocked,     // a built tower, or else the map
        kTowerAhead,      // a built tower of one of the three tower names
        kAnyFree,         // neither any other active sprite nor the map
        kAnyBlocked,      // any other active sprite, or else the map
        kAnySpriteAhead,  // any other active sprite
    };
    Test test = kPathFree;
    std::uint32_t direction = kDown;
    std::uint32_t distance = 0;
};

// The look-ahead tests on a walker.
bool TowerAhead(Sprite& walker, std::uint32_t direction, std::uint32_t distance);
bool PathBlocked(Sprite& walker, std::uint32_t direction, std::uint32_t distance);
bool Holds(Sprite& walker, const Look& look);
// A state's entry action.
void Enter(Sprite& walker, const Step& step);

// Acts only on entry.
template <int Slot, Step S>
void WalkerState(std::int32_t entered, node* owner) {
    if (!entered) return;
    if (Sprite* s = OwnerSprite(owner)) Enter(*s, S);
}

// All looks hold, tested left to right, stopping at the first that fails.
template <int Slot, Look... Looks>
bool WalkerCondition(node* owner) {
    Sprite* s = OwnerSprite(owner);
    return s && (Holds(*s, Looks) && ...);
}

}  // namespace walker
