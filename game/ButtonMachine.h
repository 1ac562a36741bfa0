#pragma once
// The ButtonMachine: the three-state shape of every clickable sprite's state
// machine. Idle shows the idle animation on entry and goes to Hover while the
// owner touches its pointer; Hover shows the hover animation on entry, goes
// back to Idle when the touch ends and to Click when the click condition
// holds; Click acts once on entry. "Touches" is the owner's last collision
// step recording the pointer's exact name. The click condition is mouse
// button 0 going down in this frame, then the member's own tests.
//
// The pieces are bound per table slot at registration, so each slot is a
// function of its own.
#include <cstdint>

#include "engine/world/Sprite.h"
#include "game/GameServices.h"

namespace buttons {

// The pointer sprite of the single-board levels.
inline constexpr char kCursor[] = "cursor";

bool TouchesPointer(node* owner, const char* pointer);
// Button 0 went down in this frame's mouse poll.
bool ButtonWentDown();

// Shows an animation on entry (Idle, Hover).
template <int Slot, std::int32_t Animation>
void ShowOnEntry(std::int32_t entered, node* owner) {
    if (!entered) return;
    if (Sprite* s = OwnerSprite(owner)) s->SetAnimation(Animation);
}

template <int Slot, const char* Pointer>
bool Touches(node* owner) {
    return TouchesPointer(owner, Pointer);
}

template <int Slot, const char* Pointer>
bool DoesNotTouch(node* owner) {
    return !TouchesPointer(owner, Pointer);
}

}  // namespace buttons
