/*
 * Turns one frame of buffered device items into the cursor position, three button records and a
 * list of events, or takes the same state from the level's recorded frames. Poll reads the device
 * first and then goes through LivePoll or ReplayPoll. Both finish their movement in MoveBy, with
 * the frame's sum added once, so a recording and its replay clamp alike. Only then are the button
 * records updated and double clicks tested. MouseRecord carries the part of this state that goes
 * through a Stream.
 */
#include "engine/frame/input/Mouse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Stream.h"
#include "engine/frame/input/InputHost.h"
#include "engine/frame/input/Keyboard.h"

Mouse* TheMouse = nullptr;

namespace {
// Both values are shared by every holder in the process. A holder going away lowers the count but
// leaves the window of the one made last.
std::int32_t holderCount = 0;
void* holderWindow = nullptr;

// Drops the fraction toward zero, so -2.7 gives -2. Converting a float outside the int32 range is
// undefined in C++, hence the saturation at both ends.
std::int32_t Truncate(float v) {
    if (!(v == v)) return 0;  // NaN
    // 2147483520 is the largest float below 2^31; the next one up no longer fits.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
}  // namespace

DirectInputHolder::DirectInputHolder(void* window) {
    holderWindow = window;
    ++holderCount;
}
DirectInputHolder::~DirectInputHolder() { --holderCount; }
std::int32_t DirectInputHolder::Count() { return holderCount; }
void* DirectInputHolder::LastWindow() { return holderWindow; }

// The device must outlive this object, since the destructor still calls Unacquire on it. TheMouse
// is not set here.
Mouse::Mouse(platform::BufferedDevice& device, const Rect& rect, void* win)
    : window(win), motionRect(rect), device_(device), holder_(win) {
    ClearButtons();
    hasWheel = device_.HasWheel() ? 1 : 0;
    device_.Acquire();
}

Mouse::Mouse(const Rect& rect, void* win) : Mouse(platform::SystemMouseDevice(), rect, win) {}

Mouse::~Mouse() {
    device_.Unacquire();
    // Destroying a mouse that is not the current one leaves TheMouse alone.
    if (TheMouse == this) TheMouse = nullptr;
}

bool Mouse::NoButtonDown() const { return !buttons[0].down && !buttons[1].down && !buttons[2].down; }

// The sum is made in float and truncated afterwards: a viewport at 10.75 with x = 5 gives 15.
std::int32_t Mouse::GetWorldX() const { return Truncate(GetInputHost().ViewportX() + static_cast<float>(x)); }
std::int32_t Mouse::GetWorldY() const { return Truncate(GetInputHost().ViewportY() + static_cast<float>(y)); }

// Refuses a point outside instead of clamping it: with left 0 and right 640, 639 is taken and 640
// changes nothing. The deltas and moved flags stay as they were.
bool Mouse::SetLocation(std::int32_t nx, std::int32_t ny) {
    if (nx < motionRect.left || nx >= motionRect.right || ny < motionRect.top || ny >= motionRect.bottom)
        return false;
    x = nx;
    y = ny;
    return true;
}

void Mouse::ClearButtons() {
    for (KeyRecord& b : buttons) b.Clear();
}

void Mouse::Acquire() { device_.Acquire(); }
void Mouse::Unacquire() { device_.Unacquire(); }

// position must point at x when horizontal is set and at y otherwise, because the clamping works
// on the members, not on the pointer. from is a copy, so passing x along with &x is fine. The last
// delta keeps the full movement even when the edge cuts it short: x = 630 moved by 20 with right =
// 640 ends at 639 with deltaX = 20.
void Mouse::MoveBy(std::int32_t from, std::int32_t delta, std::int32_t* position, std::int32_t* lastDelta,
                   bool horizontal) {
    *lastDelta = delta;
    *position = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{from} + delta, INT32_MIN, INT32_MAX));
    if (horizontal)
        ClampX();
    else
        ClampY();
}

// Works in 64 bits because right - 1 would overflow when right is INT32_MIN.
void Mouse::ClampX() {
    // Lower bound last, so that an empty rectangle leaves the cursor on its left edge.
    if (static_cast<std::int64_t>(x) > static_cast<std::int64_t>(motionRect.right) - 1)
        x = static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::int64_t{motionRect.right} - 1));
    if (x < motionRect.left) x = motionRect.left;
}

// As ClampX: top is applied last and wins when the rectangle is empty.
void Mouse::ClampY() {
    if (static_cast<std::int64_t>(y) > static_cast<std::int64_t>(motionRect.bottom) - 1)
        y = static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::int64_t{motionRect.bottom} - 1));
    if (y < motionRect.top) y = motionRect.top;
}

std::uint32_t Mouse::Poll(MouseEvent* events) {
    // Counted before the read, so failed and replayed polls advance it too; it is the clock handed
    // to TestDoubleClicks.
    ++pollCount;
    // Reset ahead of the early returns, so a failed poll never repeats the last frame's double
    // click.
    doubleClicked[0] = doubleClicked[1] = doubleClicked[2] = 0;
    itemCount_ = 0;
    // The device is read during a replay as well, but those items are then ignored.
    const platform::PollResult result = device_.Read(items_, platform::kDeviceBufferSize, &itemCount_);
    // Keeps the loops over items_ inside the array whatever count the device reported.
    itemCount_ = std::min(itemCount_, platform::kDeviceBufferSize);
    switch (result) {
        case platform::PollResult::Ok:
        case platform::PollResult::BufferOverflow:
            break;
        // The buttons are let go, since their release could no longer be seen. Nothing is acquired
        // here; that is left to a call of Acquire.
        case platform::PollResult::NotAcquired:
            ClearButtons();
            return 0;
        // Unlike NotAcquired, this asks for the device again at once, so that a later poll can
        // read it. This frame still yields no events.
        case platform::PollResult::InputLost:
            ClearButtons();
            device_.Acquire();
            return 0;
        // Other failures leave the buttons as they are, so a held button stays held.
        default:
            return 0;
    }

    std::uint32_t n = 0;
    if (GetInputHost().IsReplaying()) {
        // When the replay ends, the buttons have just been cleared and the updates below are
        // skipped. While it runs, n stays 0 and the event list is not written.
        if (!ReplayPoll()) return 0;
    } else {
        // Must be copied before LivePoll changes the down states; FoldOverflowEvents compares
        // against it.
        const std::uint8_t before[3] = {buttons[0].down, buttons[1].down, buttons[2].down};
        n = itemCount_;
        LivePoll(items_, n, events);
        // Items were dropped: a button released among them would stay down,
        // so the buttons follow the device's state now, and the list tells
        // the other machine the poll's net effect instead of the items.
        if (result == platform::PollResult::BufferOverflow) {
            for (std::uint32_t b = 0; b < 3; ++b)
                buttons[b].down = device_.IsDownNow(platform::kMouseOffsetButton0 + b) ? 1 : 0;
            if (events) n = FoldOverflowEvents(events, n, before);
        }
    }
    // Runs once the down states are final, so live and replayed clicks go through the same
    // double-click test.
    UpdateKeyRecords(buttons, 3);
    TestDoubleClicks(buttons, firstClickFrame, doubleClicked, pollCount, doubleClickMin, doubleClickMax);
    return n;
}

std::uint32_t Mouse::FoldOverflowEvents(MouseEvent* events, std::uint32_t n, const std::uint8_t* buttonsBefore) const {
    // Each axis in one event: the deltas' low bytes add up to the low byte of
    // their sum (a move is sent as its low byte anyway), and the last world
    // value is where the cursor is. Then each button that changed. At most
    // six events, so the list always has room for the buttons.
    MouseEvent axes[3];
    bool moved[3] = {};
    constexpr std::uint8_t kAxisKinds[3] = {kMouseEventX, kMouseEventY, kMouseEventWheel};
    for (std::uint32_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            if (events[i].kind == kAxisKinds[a]) {
                axes[a].kind = kAxisKinds[a];
                // Adding modulo 256 works for signed moves too: -3 is stored as 253, and with 5 it
                // gives 258, kept as 2.
                axes[a].value = static_cast<std::uint8_t>(axes[a].value + events[i].value);
                axes[a].world = events[i].world;
                moved[a] = true;
            }
    std::uint32_t written = 0;
    // The list is rewritten in place, which works because everything needed from it is already in
    // axes.
    for (int a = 0; a < 3; ++a)
        if (moved[a]) events[written++] = axes[a];
    constexpr std::uint8_t kButtonKinds[3] = {kMouseEventButton0, kMouseEventButton1, kMouseEventButton2};
    for (std::uint32_t b = 0; b < 3; ++b) {
        // Compares only the two ends of the poll: a button pressed and released in between gives
        // no event.
        if (buttons[b].down == buttonsBefore[b]) continue;
        MouseEvent e;
        e.kind = kButtonKinds[b];
        e.value = buttons[b].down ? 1 : 0;
        events[written++] = e;
    }
    return written;
}

void Mouse::LivePoll(const platform::DeviceItem* items, std::uint32_t n, MouseEvent* events) {
    // Only the flags are reset. An axis without items keeps the delta of its last move.
    movedX = movedY = wheelMoved = 0;
    // The loop below moves x and y item by item; the final MoveBy calls start again from these.
    const std::int32_t startX = x, startY = y;
    // Stands in for the list slot when events is null, so the loop needs no null checks.
    MouseEvent scratch;
    if (events)
        for (std::uint32_t i = 0; i < n; ++i) events[i] = MouseEvent{};
    std::uint8_t flags = 0;
    float sumX = 0, sumY = 0, sumWheel = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const platform::DeviceItem& item = items[i];
        scratch = MouseEvent{};
        MouseEvent& e = events ? events[i] : scratch;
        // The device delivers movement as an unsigned word; 0xFFFFFFFF is a move of -1.
        const auto delta = static_cast<std::int32_t>(item.data);
        switch (item.offset) {
            case platform::kMouseOffsetX:
                // Scaled and truncated per item, not per frame: at scale 0.5 two moves of 3 give 1
                // + 1 = 2, not 3. The sums add these truncated values.
                deltaX = Truncate(static_cast<float>(delta) * scale);
                // The cursor follows each item so that the event's world value is where it stood
                // at that moment.
                x = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(std::int64_t{x} + deltaX, INT32_MIN, INT32_MAX));
                ClampX();
                movedX = 1;
                sumX += static_cast<float>(deltaX);
                e.kind = kMouseEventX;
                e.value = static_cast<std::uint8_t>(deltaX & 0xFF);
                e.world = GetWorldX();
                break;
            case platform::kMouseOffsetY:
                deltaY = Truncate(static_cast<float>(delta) * scale);
                y = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(std::int64_t{y} + deltaY, INT32_MIN, INT32_MAX));
                ClampY();
                movedY = 1;
                sumY += static_cast<float>(deltaY);
                e.kind = kMouseEventY;
                e.value = static_cast<std::uint8_t>(deltaY & 0xFF);
                e.world = GetWorldY();
                break;
            case platform::kMouseOffsetWheel:
                wheelDelta = Truncate(static_cast<float>(delta) * scale);
                wheelMoved = 1;
                sumWheel += static_cast<float>(wheelDelta);
                e.kind = kMouseEventWheel;
                e.value = static_cast<std::uint8_t>(wheelDelta & 0xFF);
                break;
            case platform::kMouseOffsetButton0:
            case platform::kMouseOffsetButton0 + 1:
            case platform::kMouseOffsetButton0 + 2: {
                const std::uint32_t b = item.offset - platform::kMouseOffsetButton0;
                const bool down = (item.data & platform::kItemDown) != 0;
                buttons[b].down = down ? 1 : 0;
                static constexpr std::uint8_t kKinds[3] = {kMouseEventButton0, kMouseEventButton1,
                                                           kMouseEventButton2};
                static constexpr std::uint8_t kFlags[3] = {kRecordButton0, kRecordButton1, kRecordButton2};
                e.kind = kKinds[b];
                e.value = down ? 1 : 0;
                if (down) flags |= kFlags[b];
                break;
            }
            default:
                break;  // a fourth button: the slot stays zero
        }
    }
    // What the frame leaves is what a replay of its record gives back: the
    // frame's summed movement, added once.
    if (movedX) MoveBy(startX, Truncate(sumX), &x, &deltaX, true);
    // This can differ from the item-by-item result: with top = 0 and y = 5, moves of -10 and 3
    // step to 0 and then 3, but their sum of -7 ends at 0, as it will in the replay.
    if (movedY) MoveBy(startY, Truncate(sumY), &y, &deltaY, false);
    // The wheel has no position to clamp, so its sum is all there is to keep.
    if (wheelMoved) wheelDelta = Truncate(sumWheel);
    InputHost& host = GetInputHost();
    if (host.IsRecording()) {
        if (movedX) flags |= kRecordMovedX;
        if (movedY) flags |= kRecordMovedY;
        if (wheelMoved) flags |= kRecordWheel;
        // Written even when nothing happened, because a replay takes one record per poll and would
        // otherwise run ahead. The amounts are already scaled.
        host.RecordMouseFrame(RecordedMouse{flags, Truncate(sumX), Truncate(sumY), Truncate(sumWheel)});
    }
}

bool Mouse::ReplayPoll() {
    InputHost& host = GetInputHost();
    const std::uint32_t frames = host.MouseFrameCount();
    // Uses the records of the keyboard's last poll. Without a keyboard, only running out of frames
    // ends the replay.
    const bool abort = TheKeyboard && TheKeyboard->WasKeyPressed(host.ReplayAbortKey());
    if (replayFrame >= frames || abort) {
        host.RestoreReplayFrameRate();
        // The next replay starts from the first frame again.
        replayFrame = 0;
        ClearButtons();
        return false;
    }
    movedX = movedY = wheelMoved = 0;
    // The record holds movement, not a position, so the replay follows the recorded path only from
    // the same starting point and in the same motion rectangle.
    const RecordedMouse move = host.MouseFrame(replayFrame);
    const std::uint8_t flags = move.flags;
    // As the recorded frame left it: an axis that did not move keeps its
    // last delta.
    if (flags & kRecordMovedX) {
        movedX = 1;
        MoveBy(x, move.x, &x, &deltaX, true);
    }
    if (flags & kRecordMovedY) {
        movedY = 1;
        MoveBy(y, move.y, &y, &deltaY, false);
    }
    if (flags & kRecordWheel) {
        wheelMoved = 1;
        wheelDelta = move.wheel;
    }
    // Each button is set both ways, so a clear flag releases it.
    buttons[0].down = (flags & kRecordButton0) ? 1 : 0;
    buttons[1].down = (flags & kRecordButton1) ? 1 : 0;
    buttons[2].down = (flags & kRecordButton2) ? 1 : 0;
    ++replayFrame;
    return true;
}

// Field by field, so no struct padding reaches the stream. The order is the format and must match
// Read: 24 bytes of scale and positions, 16 of rectangle, 2 of flags, 12 of tuning, 2 + 8 of
// double-click state and 4 of poll count make 68.
void MouseRecord::Write(Stream& s) const {
    s.WriteF32(scale);
    s.WriteI32(x);
    s.WriteI32(y);
    s.WriteI32(deltaX);
    s.WriteI32(deltaY);
    s.WriteI32(wheelDelta);
    s.WriteRect(motionRect);
    s.WriteU8(movedX);
    s.WriteU8(movedY);
    s.WriteU32(spareValue);
    s.WriteU32(doubleClickMin);
    s.WriteU32(doubleClickMax);
    s.WriteU8(doubleClicked[0]);
    s.WriteU8(doubleClicked[1]);
    s.WriteU32(firstClickFrame[0]);
    s.WriteU32(firstClickFrame[1]);
    s.WriteU32(pollCount);
}

void MouseRecord::Read(Stream& s) {
    s.ReadF32(&scale);
    s.ReadI32(&x);
    s.ReadI32(&y);
    s.ReadI32(&deltaX);
    s.ReadI32(&deltaY);
    s.ReadI32(&wheelDelta);
    s.ReadRect(&motionRect);
    s.ReadU8(&movedX);
    s.ReadU8(&movedY);
    s.ReadU32(&spareValue);
    s.ReadU32(&doubleClickMin);
    s.ReadU32(&doubleClickMax);
    s.ReadU8(&doubleClicked[0]);
    s.ReadU8(&doubleClicked[1]);
    s.ReadU32(&firstClickFrame[0]);
    s.ReadU32(&firstClickFrame[1]);
    s.ReadU32(&pollCount);
    // A saved scale that is not a number would make every move undefined.
    if (!std::isfinite(scale)) scale = 1.0f;
}

// The third button's double-click state, the wheel flag and the button records are not part of the
// record.
MouseRecord Mouse::GetRecord() const {
    MouseRecord r;
    r.scale = scale;
    r.x = x;
    r.y = y;
    r.deltaX = deltaX;
    r.deltaY = deltaY;
    r.wheelDelta = wheelDelta;
    r.motionRect = motionRect;
    r.movedX = movedX;
    r.movedY = movedY;
    r.spareValue = spareValue;
    r.doubleClickMin = doubleClickMin;
    r.doubleClickMax = doubleClickMax;
    r.doubleClicked[0] = doubleClicked[0];
    r.doubleClicked[1] = doubleClicked[1];
    r.firstClickFrame[0] = firstClickFrame[0];
    r.firstClickFrame[1] = firstClickFrame[1];
    r.pollCount = pollCount;
    return r;
}

// Copies the values as they come. The scale is checked in Read, and a position is next clamped
// when its axis moves.
void Mouse::SetRecord(const MouseRecord& r) {
    scale = r.scale;
    x = r.x;
    y = r.y;
    deltaX = r.deltaX;
    deltaY = r.deltaY;
    wheelDelta = r.wheelDelta;
    motionRect = r.motionRect;
    movedX = r.movedX;
    movedY = r.movedY;
    spareValue = r.spareValue;
    doubleClickMin = r.doubleClickMin;
    doubleClickMax = r.doubleClickMax;
    doubleClicked[0] = r.doubleClicked[0];
    doubleClicked[1] = r.doubleClicked[1];
    firstClickFrame[0] = r.firstClickFrame[0];
    firstClickFrame[1] = r.firstClickFrame[1];
    pollCount = r.pollCount;
}

void Mouse::LoadState(Stream& s) {
    MouseRecord r;
    r.Read(s);
    // Reading into a local record first means a failed stream leaves the mouse wholly unchanged.
    if (!s.Failed()) SetRecord(r);
}
