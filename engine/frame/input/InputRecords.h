#pragma once
// The records the input devices keep and the lists a frame's input travels
// in: one KeyRecord per key and per mouse button, the 2-byte KeyEvent and the
// 8-byte MouseEvent of a frame's lists, and the InputEvent in which a list
// received from another machine waits on its player sprite.
#include <cstdint>
#include <vector>

struct KeyRecord {
    std::uint8_t latched = 0;  // down at the last update
    std::uint8_t down = 0;     // down now
    std::uint8_t pressed = 0;  // went down in this update
    std::uint32_t framesUp = 0;
    std::uint32_t framesUpTotal = 0;
    std::uint32_t framesHeld = 0;

    void Clear() { *this = KeyRecord{}; }
    // The once-per-poll update, after the down field was set.
    void Update();
};

// Updates n records.
void UpdateKeyRecords(KeyRecord* records, std::uint32_t n);

// The key code in the low byte, plus 256 when the key went down.
using KeyEvent = std::uint16_t;
constexpr KeyEvent MakeKeyEvent(std::uint8_t code, bool down) {
    return static_cast<KeyEvent>(code + (down ? 256 : 0));
}

// Kinds of a MouseEvent.
constexpr std::uint8_t kMouseEventNone = 0;
constexpr std::uint8_t kMouseEventX = 1;
constexpr std::uint8_t kMouseEventY = 2;
constexpr std::uint8_t kMouseEventWheel = 4;
constexpr std::uint8_t kMouseEventButton0 = 8;
constexpr std::uint8_t kMouseEventButton1 = 16;
constexpr std::uint8_t kMouseEventButton2 = 32;

struct MouseEvent {
    std::uint8_t kind = 0;
    std::uint8_t value = 0;  // axes: the delta's low byte (a signed byte); buttons: 1 down, 0 up
    std::uint16_t zero = 0;
    std::int32_t world = 0;  // axes x and y: the cursor's world x or y after the move
};
static_assert(sizeof(MouseEvent) == 8);

constexpr std::uint32_t kKeyEventBytes = 2;
constexpr std::uint32_t kMouseEventBytes = 8;
// Room of a frame's lists: one entry per device item.
constexpr std::uint32_t kFrameEventCapacity = 256;

// The little-endian bytes of the lists, as they are sent and queued.
std::vector<std::uint8_t> EncodeKeyEvents(const KeyEvent* events, std::uint32_t n);
std::vector<std::uint8_t> EncodeMouseEvents(const MouseEvent* events, std::uint32_t n);
KeyEvent DecodeKeyEvent(const std::uint8_t* bytes);
MouseEvent DecodeMouseEvent(const std::uint8_t* bytes);

// Types of an InputEvent.
constexpr std::uint32_t kInputEventKeys = 9;
constexpr std::uint32_t kInputEventMouse = 10;

// One queued input list: the data are owned with the record (their length is
// the data's size, so a length and a buffer can never disagree).
struct InputEvent {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// The double-click test of three buttons after their record update: a
// second press from minGap to maxGap clock ticks after the first sets the
// button's flag; a second press always ends the wait.
void TestDoubleClicks(const KeyRecord* buttons, std::uint32_t* firstClickFrame, std::uint8_t* doubleClicked,
                      std::uint32_t now, std::uint32_t minGap, std::uint32_t maxGap);
