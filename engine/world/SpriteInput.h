#pragma once
// The input state a sprite keeps for a player on another machine: received
// KeyEvent and MouseEvent lists wait in a queue (filled by the network
// threads under InputLock) and are applied once per frame to the sprite's
// own 256 key records, mouse position and three button records.
#include <cstdint>
#include <vector>

#include "engine/frame/input/InputRecords.h"

class SpriteInput {
public:
    // Cleared, with the world position of the mouse (0 without one).
    SpriteInput();
    // A copy takes the records and flags but never the queue.
    SpriteInput(const SpriteInput& other);
    SpriteInput& operator=(const SpriteInput& other);
    ~SpriteInput();

    // Back to the state of a new sprite (a spawned clone starts so).
    void Reset();

    // Any thread: appends the list; the queue owns its data from now on.
    void PostInputEvent(InputEvent event);
    // Main thread, once per frame: applies and empties the queue, then
    // updates the records and tests double clicks, all under InputLock.
    void ProcessInput();
    // Frees every queued list (takes InputLock).
    void ClearInputEvents();
    std::uint32_t QueuedCount() const;

    bool IsKeyDown(std::uint32_t code) const { return keys[code & 0xFF].down; }
    bool IsKeyUp(std::uint32_t code) const { return !IsKeyDown(code); }
    // Whether RunFrame processes this sprite's queue.
    bool TakesNetworkInput() const { return networkPlayer && playerTaken; }

    std::uint8_t networkPlayer = 0;
    std::uint8_t playerTaken = 0;
    KeyRecord keys[256];
    std::uint32_t inputFrame = 0;
    std::uint32_t firstClickFrame[3] = {};
    std::uint8_t doubleClicked[3] = {};
    std::int32_t mouseX = 0, mouseY = 0;
    std::int32_t mouseWorldX = 0, mouseWorldY = 0;
    std::int32_t mouseDeltaX = 0, mouseDeltaY = 0, wheelDelta = 0;
    KeyRecord buttons[3];
    std::uint8_t mouseMovedX = 0, mouseMovedY = 0, wheelMoved = 0;

private:
    void ApplyKeys(const std::vector<std::uint8_t>& data);
    void ApplyMouse(const std::vector<std::uint8_t>& data);

    std::vector<InputEvent> inputEvents_;
};
