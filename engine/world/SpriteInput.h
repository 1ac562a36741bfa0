#pragma once
// The input a player sprite receives from another machine: received
// KeyEvent and MouseEvent lists wait in the sprite's queue (filled by the
// network threads under InputLock) and are applied once per frame to the
// sprite's own 256 key records, mouse position and three button records.
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/frame/InputRecords.h"

class Sprite;

// A received list as the sprite's queue holds it.
class QueuedInputEvent : public node {
public:
    explicit QueuedInputEvent(InputEvent e) : event(std::move(e)) {}
    InputEvent event;
};

// Any thread: appends the list to the sprite's queue, which owns it from now on.
void PostInputEvent(InputEvent event, Sprite* sprite);
// Main thread, once per frame for a taken network player sprite: applies and
// empties the queue, then updates the records and tests double clicks, all
// under InputLock.
void ProcessInput(Sprite& sprite);
// Frees every queued list (takes InputLock).
void ClearInputEvents(Sprite& sprite);
std::uint32_t QueuedInputCount(const Sprite& sprite);

// The sprite's own key records (the low byte of the code selects one).
bool SpriteIsKeyDown(const Sprite& sprite, std::uint32_t code);
inline bool SpriteIsKeyUp(const Sprite& sprite, std::uint32_t code) { return !SpriteIsKeyDown(sprite, code); }
// Whether the frame processes the sprite's queue: a network player sprite
// that a player took.
bool TakesNetworkInput(const Sprite& sprite);
