// The pointer sprites that follow the mouse, and the common pieces of the
// clickable sprites' machines.
#include "engine/frame/input/Mouse.h"
#include "engine/world/Sprite.h"
#include "game/ButtonMachine.h"
#include "game/GameServices.h"
#include "game/GameTables.h"

namespace buttons {

bool TouchesPointer(node* owner, const char* pointer) {
    Sprite* s = OwnerSprite(owner);
    return s && s->HasCollidedWith(pointer);
}

bool ButtonWentDown() { return TheMouse && TheMouse->WasButtonPressed(0); }

namespace {

// The pointer's top-left corner on the mouse's world position, in whole
// pixels, before the pointer's own collision step of the frame.
void FollowMouse(node* owner) {
    Sprite* s = OwnerSprite(owner);
    if (!s || !TheMouse) return;
    s->SetWorldX(static_cast<float>(TheMouse->GetWorldX()), 0);
    s->SetWorldY(static_cast<float>(TheMouse->GetWorldY()), 0);
}

void FillPointer() { SetBehaviorFunction(0, &FollowMouse, BehaviorCarrier::kSprite); }

const GameTableFillerRegistration registration(&FillPointer);

}  // namespace

}  // namespace buttons
