#pragma once
// The system keyboard: read once per frame from its buffered device into 256
// key records indexed by key code and the frame's KeyEvent list; recorded
// into the current level and replayed from it.
#include <cstdint>

#include "engine/frame/input/InputRecords.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/BufferedInput.h"

class Keyboard {
public:
    // The device is not owned.
    explicit Keyboard(platform::BufferedDevice& device, void* window = nullptr);
    // The system keyboard.
    explicit Keyboard(void* window = nullptr);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // One frame of input; writes one KeyEvent per key item from events on
    // (the caller's array holds kFrameEventCapacity) and returns their
    // number: 0 while replaying or after an error. After a buffer overflow it
    // writes one event per key that changed in the poll instead.
    std::uint32_t Poll(KeyEvent* events);

    // The low byte of a key code selects its record.
    bool IsKeyDown(std::uint32_t code) const { return keys[code & 0xFF].down; }
    bool IsKeyUp(std::uint32_t code) const { return !IsKeyDown(code); }
    bool WasKeyPressed(std::uint32_t code) const { return keys[code & 0xFF].pressed; }
    bool NoKeyDown() const;
    void Clear();
    void Acquire();
    void Unacquire();

    void* window = nullptr;
    KeyRecord keys[256];
    std::uint32_t replayFrame = 0;

private:
    // false when the replay ended in this poll.
    bool ReplayPoll(std::uint32_t itemCount);

    platform::BufferedDevice& device_;
    DirectInputHolder holder_;
    platform::DeviceItem items_[platform::kDeviceBufferSize];
};

extern Keyboard* TheKeyboard;

// The saved state a replay returns to, in the start-up directory.
constexpr const char* kReplayReturnSaveName = "\\gamesavewhenreplay.sat";
