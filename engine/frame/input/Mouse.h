#pragma once
// The system mouse: read once per frame from its buffered device into three
// button records, the cursor position in client coordinates and the frame's
// MouseEvent list; recorded into the current level and replayed from it.
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/frame/input/InputRecords.h"
#include "engine/platform/BufferedInput.h"

class Stream;

class DirectInputHolder {
public:
    explicit DirectInputHolder(void* window = nullptr);
    ~DirectInputHolder();
    DirectInputHolder(const DirectInputHolder&) = delete;
    DirectInputHolder& operator=(const DirectInputHolder&) = delete;
    // Holders alive (the shared input object lives while this is above 0).
    static std::int32_t Count();
    static void* LastWindow();
};

// The mouse's part of a level record: scale, position, deltas, motion
// rectangle, moved flags, the three tuning values and the double-click state
// of buttons 0 and 1 with the poll count (68 bytes).
struct MouseRecord {
    float scale = 1.0f;
    std::int32_t x = 0, y = 0, deltaX = 0, deltaY = 0, wheelDelta = 0;
    Rect motionRect;
    std::uint8_t movedX = 0, movedY = 0;
    std::uint32_t spareValue = 10, doubleClickMin = 5, doubleClickMax = 25;
    std::uint8_t doubleClicked[2] = {};
    std::uint32_t firstClickFrame[2] = {};
    std::uint32_t pollCount = 0;

    void Write(Stream& stream) const;
    // A scale that is not a finite number reads as 1.
    void Read(Stream& stream);
};

class Mouse {
public:
    // The device is not owned. motionRect is the main window's client
    // rectangle, the area the cursor position stays in.
    Mouse(platform::BufferedDevice& device, const Rect& motionRect, void* window = nullptr);
    // The system mouse.
    explicit Mouse(const Rect& motionRect, void* window = nullptr);
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // One frame of input; writes one event per device item read from events
    // on (the caller's array holds kFrameEventCapacity) and returns their
    // number: 0 while replaying or after an error. After a buffer overflow
    // the list holds the poll's net effect instead (see FoldOverflowEvents).
    std::uint32_t Poll(MouseEvent* events);

    bool WasButtonPressed(std::uint32_t button) const { return button < 3 && buttons[button].pressed; }
    bool IsButtonDown(std::uint32_t button) const { return button < 3 && buttons[button].down; }
    bool WasDoubleClicked(std::uint32_t button) const { return button < 3 && doubleClicked[button]; }
    bool NoButtonDown() const;
    bool Moved() const { return movedX || movedY; }
    std::int32_t GetWorldX() const;
    std::int32_t GetWorldY() const;
    // Inside motionRect (right and bottom excluded): moves there, true.
    bool SetLocation(std::int32_t x, std::int32_t y);
    void ClearButtons();
    void Acquire();
    void Unacquire();

    // The mouse's part of a level record.
    MouseRecord GetRecord() const;
    void SetRecord(const MouseRecord& record);
    void SaveState(Stream& stream) const { GetRecord().Write(stream); }
    void LoadState(Stream& stream);

    std::uint32_t spareValue = 10;
    std::uint32_t doubleClickMin = 5;
    std::uint32_t doubleClickMax = 25;
    std::uint32_t pollCount = 0;
    std::uint32_t firstClickFrame[3] = {};
    std::uint8_t doubleClicked[3] = {};
    std::uint8_t hasWheel = 0;
    float scale = 1.0f;
    std::int32_t x = 0, y = 0;
    std::int32_t deltaX = 0, deltaY = 0, wheelDelta = 0;
    void* window = nullptr;
    Rect motionRect;
    KeyRecord buttons[3];
    std::uint8_t movedX = 0, movedY = 0, wheelMoved = 0;
    std::uint32_t replayFrame = 0;

private:
    void ClampX();
    void ClampY();
    // *position := from + delta, held in the motion rectangle; *lastDelta := delta.
    void MoveBy(std::int32_t from, std::int32_t delta, std::int32_t* position, std::int32_t* lastDelta, bool horizontal);
    void LivePoll(const platform::DeviceItem* items, std::uint32_t n, MouseEvent* events);
    // After a poll that lost items: the n events of the list folded into one
    // per moved axis and one per button that changed since buttonsBefore;
    // returns their number.
    std::uint32_t FoldOverflowEvents(MouseEvent* events, std::uint32_t n, const std::uint8_t* buttonsBefore) const;
    // false when the replay ended in this poll.
    bool ReplayPoll();

    platform::BufferedDevice& device_;
    DirectInputHolder holder_;
    platform::DeviceItem items_[platform::kDeviceBufferSize];
    std::uint32_t itemCount_ = 0;
};

extern Mouse* TheMouse;
