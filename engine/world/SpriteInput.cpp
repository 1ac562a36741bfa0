/*
 * Collects input lists for one sprite from other threads and turns them into key, button and mouse
 * state once per frame. PostInputEvent only appends to the queue; ProcessInput drains it in
 * arrival order through ApplyKeys and ApplyMouse, which write raw states. The key and button
 * records are updated after the whole queue has been applied, and double clicks are tested last,
 * on the finished button records. The queue is shared between threads and is touched only while
 * InputLock is held, whereas the records themselves are read without it.
 */
#include "engine/world/SpriteInput.h"

#include <algorithm>
#include <mutex>

#include "engine/frame/input/InputLock.h"
#include "engine/frame/input/Mouse.h"

SpriteInput::SpriteInput() { Reset(); }

// The new object's queue starts empty and the assignment leaves it so.
SpriteInput::SpriteInput(const SpriteInput& other) { *this = other; }

// The target keeps its own queued lists, which the next ProcessInput applies on top of the copied
// records.
SpriteInput& SpriteInput::operator=(const SpriteInput& other) {
    if (this == &other) return *this;
    networkPlayer = other.networkPlayer;
    playerTaken = other.playerTaken;
    std::copy(std::begin(other.keys), std::end(other.keys), std::begin(keys));
    inputFrame = other.inputFrame;
    std::copy(std::begin(other.firstClickFrame), std::end(other.firstClickFrame), std::begin(firstClickFrame));
    std::copy(std::begin(other.doubleClicked), std::end(other.doubleClicked), std::begin(doubleClicked));
    mouseX = other.mouseX;
    mouseY = other.mouseY;
    mouseWorldX = other.mouseWorldX;
    mouseWorldY = other.mouseWorldY;
    mouseDeltaX = other.mouseDeltaX;
    mouseDeltaY = other.mouseDeltaY;
    wheelDelta = other.wheelDelta;
    std::copy(std::begin(other.buttons), std::end(other.buttons), std::begin(buttons));
    mouseMovedX = other.mouseMovedX;
    mouseMovedY = other.mouseMovedY;
    wheelMoved = other.wheelMoved;
    return *this;
}

SpriteInput::~SpriteInput() { ClearInputEvents(); }

// The queue is not touched here: lists already waiting are still applied by the next ProcessInput
// unless ClearInputEvents is called as well.
void SpriteInput::Reset() {
    networkPlayer = playerTaken = 0;
    for (KeyRecord& k : keys) k.Clear();
    inputFrame = 0;
    std::fill(std::begin(firstClickFrame), std::end(firstClickFrame), 0u);
    std::fill(std::begin(doubleClicked), std::end(doubleClicked), std::uint8_t{0});
    mouseX = mouseY = 0;
    mouseDeltaX = mouseDeltaY = wheelDelta = 0;
    for (KeyRecord& b : buttons) b.Clear();
    mouseMovedX = mouseMovedY = wheelMoved = 0;
    mouseWorldX = TheMouse ? TheMouse->GetWorldX() : 0;
    mouseWorldY = TheMouse ? TheMouse->GetWorldY() : 0;
}

void SpriteInput::PostInputEvent(InputEvent event) {
    std::lock_guard lock(InputLock);
    inputEvents_.push_back(std::move(event));
}

void SpriteInput::ClearInputEvents() {
    std::lock_guard lock(InputLock);
    inputEvents_.clear();
}

std::uint32_t SpriteInput::QueuedCount() const {
    std::lock_guard lock(InputLock);
    return static_cast<std::uint32_t>(inputEvents_.size());
}

namespace {
// The local mouse's motion rectangle bounds the sprite's position as it does
// the cursor's; without a mouse nothing bounds it.
std::int32_t MoveClamped(std::int32_t pos, std::int32_t delta, bool horizontal) {
    // Added in 64 bits so that a position near the end of the range cannot wrap before it is
    // clamped.
    std::int64_t v = std::int64_t{pos} + delta;
    if (TheMouse) {
        const Rect& r = TheMouse->motionRect;
        const std::int64_t lo = horizontal ? r.left : r.top;
        // The right and bottom edges are exclusive. With a rectangle from 0 to 640, position 630
        // moved by 20 gives 650 and is held at 639. The lower bound is applied last, so it wins
        // when the rectangle is empty.
        const std::int64_t hi = (horizontal ? std::int64_t{r.right} : std::int64_t{r.bottom}) - 1;
        if (v > hi) v = hi;
        if (v < lo) v = lo;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

void SpriteInput::ApplyKeys(const std::vector<std::uint8_t>& data) {
    // The bound admits whole records only; leftover bytes at the end of a list are ignored.
    for (std::size_t i = 0; i + kKeyEventBytes <= data.size(); i += kKeyEventBytes) {
        const KeyEvent e = DecodeKeyEvent(data.data() + i);
        // The low byte is the key code and a value of 256 or more means pressed: 321 puts key 65
        // down, 65 releases it.
        keys[e & 0xFF].down = e >= 256 ? 1 : 0;
    }
}

void SpriteInput::ApplyMouse(const std::vector<std::uint8_t>& data) {
    // Cleared for each list, so the flags describe the latest mouse list applied.
    mouseMovedX = mouseMovedY = wheelMoved = 0;
    for (std::size_t i = 0; i + kMouseEventBytes <= data.size(); i += kMouseEventBytes) {
        const MouseEvent e = DecodeMouseEvent(data.data() + i);
        // The low byte is taken as signed, so 255 is a move of -1 and one event covers -128 to
        // 127.
        const auto delta = static_cast<std::int8_t>(e.value);
        switch (e.kind) {
            case kMouseEventX:
                mouseMovedX = 1;
                mouseDeltaX = delta;
                mouseX = MoveClamped(mouseX, delta, true);
                mouseWorldX = e.world;
                break;
            case kMouseEventY:
                mouseMovedY = 1;
                mouseDeltaY = delta;
                mouseY = MoveClamped(mouseY, delta, false);
                mouseWorldY = e.world;
                break;
            case kMouseEventWheel:
                wheelMoved = 1;
                wheelDelta = delta;
                break;
            case kMouseEventButton0:
                buttons[0].down = e.value != 0;
                break;
            case kMouseEventButton1:
                buttons[1].down = e.value != 0;
                break;
            case kMouseEventButton2:
                buttons[2].down = e.value != 0;
                break;
            default:
                break;
        }
    }
}

void SpriteInput::ProcessInput() {
    std::lock_guard lock(InputLock);
    ++inputFrame;
    std::fill(std::begin(doubleClicked), std::end(doubleClicked), std::uint8_t{0});
    // Only the last state of a key in the queue reaches UpdateKeyRecords: a press and release that
    // arrive together leave the key up.
    for (const InputEvent& e : inputEvents_) {
        if (e.type == kInputEventKeys) ApplyKeys(e.data);
        else if (e.type == kInputEventMouse) ApplyMouse(e.data);
    }
    // Emptied under the same hold of the lock, so a list posted meanwhile is not lost but waits
    // for the next frame.
    inputEvents_.clear();
    UpdateKeyRecords(keys, 256);
    UpdateKeyRecords(buttons, 3);
    // The limits come from the local mouse, with 5 and 25 in its absence, and are used together
    // with inputFrame, which rises by one per call.
    const std::uint32_t minGap = TheMouse ? TheMouse->doubleClickMin : 5;
    const std::uint32_t maxGap = TheMouse ? TheMouse->doubleClickMax : 25;
    TestDoubleClicks(buttons, firstClickFrame, doubleClicked, inputFrame, minGap, maxGap);
}
