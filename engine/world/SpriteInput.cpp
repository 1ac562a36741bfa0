#include "engine/world/SpriteInput.h"

#include <algorithm>
#include <mutex>

#include "engine/frame/InputLock.h"
#include "engine/frame/Mouse.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"

// The sprites reach the mouse and the input lock through their world.
bool SpriteWorld::HasMouse() { return TheMouse != nullptr; }
std::int32_t SpriteWorld::MouseWorldX() { return TheMouse ? TheMouse->GetWorldX() : 0; }
std::int32_t SpriteWorld::MouseWorldY() { return TheMouse ? TheMouse->GetWorldY() : 0; }
void SpriteWorld::LockInput() { InputLock.lock(); }
void SpriteWorld::UnlockInput() { InputLock.unlock(); }

void PostInputEvent(InputEvent event, Sprite* sprite) {
    if (!sprite) return;
    auto* queued = new QueuedInputEvent(std::move(event));
    std::lock_guard lock(InputLock);
    sprite->inputEvents.InsertBefore(queued, sprite->inputEvents.End());
}

void ClearInputEvents(Sprite& sprite) {
    std::lock_guard lock(InputLock);
    sprite.inputEvents.Clear();
}

std::uint32_t QueuedInputCount(const Sprite& sprite) {
    std::lock_guard lock(InputLock);
    return sprite.inputEvents.GetCount();
}

bool SpriteIsKeyDown(const Sprite& sprite, std::uint32_t code) { return sprite.keys[code & 0xFF].down != 0; }

bool TakesNetworkInput(const Sprite& sprite) { return sprite.networkPlayer && sprite.playerTaken; }

namespace {
// The local mouse's motion rectangle bounds the sprite's position as it does
// the cursor's; without a mouse nothing bounds it.
std::int32_t MoveClamped(std::int32_t pos, std::int32_t delta, bool horizontal) {
    std::int64_t v = std::int64_t{pos} + delta;
    if (TheMouse) {
        const Rect& r = TheMouse->motionRect;
        const std::int64_t lo = horizontal ? r.left : r.top;
        const std::int64_t hi = (horizontal ? std::int64_t{r.right} : std::int64_t{r.bottom}) - 1;
        if (v > hi) v = hi;
        if (v < lo) v = lo;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void ApplyKeys(Sprite& s, const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i + kKeyEventBytes <= data.size(); i += kKeyEventBytes) {
        const KeyEvent e = DecodeKeyEvent(data.data() + i);
        s.keys[e & 0xFF].down = e >= 256 ? 1 : 0;
    }
}

void ApplyMouse(Sprite& s, const std::vector<std::uint8_t>& data) {
    s.mouseMovedX = s.mouseMovedY = s.wheelMoved = 0;
    for (std::size_t i = 0; i + kMouseEventBytes <= data.size(); i += kMouseEventBytes) {
        const MouseEvent e = DecodeMouseEvent(data.data() + i);
        const auto delta = static_cast<std::int8_t>(e.value);
        switch (e.kind) {
            case kMouseEventX:
                s.mouseMovedX = 1;
                s.mouseDeltaX = delta;
                s.mouseX = MoveClamped(s.mouseX, delta, true);
                s.mouseWorldX = e.world;
                break;
            case kMouseEventY:
                s.mouseMovedY = 1;
                s.mouseDeltaY = delta;
                s.mouseY = MoveClamped(s.mouseY, delta, false);
                s.mouseWorldY = e.world;
                break;
            case kMouseEventWheel:
                s.wheelMoved = 1;
                s.wheelDelta = delta;
                break;
            case kMouseEventButton0: s.buttons[0].down = e.value != 0; break;
            case kMouseEventButton1: s.buttons[1].down = e.value != 0; break;
            case kMouseEventButton2: s.buttons[2].down = e.value != 0; break;
            default: break;
        }
    }
}
}  // namespace

void ProcessInput(Sprite& s) {
    std::lock_guard lock(InputLock);
    ++s.inputFrame;
    std::fill(std::begin(s.doubleClicked), std::end(s.doubleClicked), std::uint8_t{0});
    for (node* n = s.inputEvents.First(); n != s.inputEvents.End(); n = n->Next()) {
        const auto* q = dynamic_cast<const QueuedInputEvent*>(n);
        if (!q) continue;
        if (q->event.type == kInputEventKeys) ApplyKeys(s, q->event.data);
        else if (q->event.type == kInputEventMouse) ApplyMouse(s, q->event.data);
    }
    s.inputEvents.Clear();
    UpdateKeyRecords(s.keys, kSpriteKeyCount);
    UpdateKeyRecords(s.buttons, kSpriteButtonCount);
    const std::uint32_t minGap = TheMouse ? TheMouse->doubleClickMin : 5;
    const std::uint32_t maxGap = TheMouse ? TheMouse->doubleClickMax : 25;
    TestDoubleClicks(s.buttons, s.firstClickFrame, s.doubleClicked, s.inputFrame, minGap, maxGap);
}
