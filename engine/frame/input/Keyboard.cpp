/*
 * Reads the device's buffered items once per poll, applies them to 256 key records and returns the
 * number of key events. A live poll also hands the held keys to the host while it records. A
 * replay takes the held keys from the host instead and returns no events. In both cases the down
 * fields must be final before UpdateKeyRecords runs, because it derives the press edges from them.
 */
#include "engine/frame/input/Keyboard.h"

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/input/InputHost.h"

Keyboard* TheKeyboard = nullptr;

Keyboard::Keyboard(platform::BufferedDevice& device, void* win) : window(win), device_(device), holder_(win) {
    Clear();
    device_.Acquire();
    replayFrame = 0;
}

Keyboard::Keyboard(void* win) : Keyboard(platform::SystemKeyboardDevice(), win) {}

Keyboard::~Keyboard() {
    device_.Unacquire();
    // Destroying a keyboard that is not the global one leaves the global pointer alone.
    if (TheKeyboard == this) TheKeyboard = nullptr;
}

bool Keyboard::NoKeyDown() const {
    return std::none_of(std::begin(keys), std::end(keys), [](const KeyRecord& k) { return k.down != 0; });
}

void Keyboard::Clear() {
    for (KeyRecord& k : keys) k.Clear();
}

void Keyboard::Acquire() { device_.Acquire(); }
void Keyboard::Unacquire() { device_.Unacquire(); }

std::uint32_t Keyboard::Poll(KeyEvent* events) {
    std::uint32_t n = 0;
    const platform::PollResult result = device_.Read(items_, platform::kDeviceBufferSize, &n);
    // Limits the count to the number of items asked for, so the loops below do not run past what
    // was read.
    n = std::min(n, platform::kDeviceBufferSize);
    switch (result) {
        case platform::PollResult::Ok:
        case platform::PollResult::BufferOverflow:
            break;
        case platform::PollResult::NotAcquired:
            // While the device is not acquired, releases go unseen, so held keys are let go here
            // rather than staying stuck.
            Clear();
            return 0;
        case platform::PollResult::InputLost:
            Clear();
            // Acquires again at once, so that a later poll can read; this one reports nothing.
            device_.Acquire();
            return 0;
        default:
            return 0;
    }

    if (GetInputHost().IsReplaying()) {
        // False means the replay has just ended and the records were cleared, so they are not
        // updated in this poll.
        if (!ReplayPoll(n)) return 0;
        UpdateKeyRecords(keys, 256);
        return 0;
    }

    std::uint8_t before[256];
    // Taken before the items are applied, so that the overflow branch can report net changes: a
    // key pressed and released within this poll gives no event there.
    for (std::uint32_t code = 0; code < 256; ++code) before[code] = keys[code].down;
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const platform::DeviceItem& item = items_[i];
        if (item.offset > 0xFF) continue;  // not a key
        const bool down = (item.data & platform::kItemDown) != 0;
        keys[item.offset].down = down ? 1 : 0;
        if (events) events[written] = MakeKeyEvent(static_cast<std::uint8_t>(item.offset), down);
        // Counts even when events is null, so the return value does not depend on the caller
        // wanting the list.
        ++written;
    }
    // Items were dropped: a key released among them would stay down until
    // its next event, so every key follows the device's state now. The other
    // machine must end up with the same keys: the list then holds one event
    // for each key that changed in this poll (at most one per key, so it
    // fits), in place of the items.
    if (result == platform::PollResult::BufferOverflow) {
        written = 0;
        for (std::uint32_t code = 0; code < 256; ++code) {
            keys[code].down = device_.IsDownNow(code) ? 1 : 0;
            if (keys[code].down == before[code]) continue;
            if (events) events[written] = MakeKeyEvent(static_cast<std::uint8_t>(code), keys[code].down != 0);
            ++written;
        }
    }
    InputHost& host = GetInputHost();
    // Runs after the overflow correction, so the recording holds the same keys as the records. A
    // frame with no key held is recorded too, which keeps one entry per poll.
    if (host.IsRecording()) {
        std::vector<std::uint8_t> held;
        held.reserve(10);
        for (std::uint32_t code = 0; code < 256; ++code) {
            if (!keys[code].down) continue;
            if (held.size() == held.capacity()) held.reserve(held.capacity() + 10);
            held.push_back(static_cast<std::uint8_t>(code));
        }
        host.RecordKeyFrame(held);
    }
    UpdateKeyRecords(keys, 256);
    return written;
}

bool Keyboard::ReplayPoll(std::uint32_t itemCount) {
    // The live keys are followed only to see the end key.
    for (std::uint32_t i = 0; i < itemCount; ++i) {
        const platform::DeviceItem& item = items_[i];
        if (item.offset <= 0xFF) keys[item.offset].down = (item.data & platform::kItemDown) ? 1 : 0;
    }
    InputHost& host = GetInputHost();
    const std::uint32_t frames = host.KeyFrameCount();
    // With 3 recorded frames, three polls play frames 0 to 2 and the fourth ends the replay. The
    // abort key is tested here, while down still includes the live items and before the recorded
    // keys replace them.
    if (replayFrame >= frames || IsKeyDown(host.ReplayAbortKey())) {
        host.RestoreReplayFrameRate();
        replayFrame = 0;
        host.ClearReplaying();
        Clear();
        if (TheMouse) {
            // The mouse keeps its own frame index; without this reset its next replay would start
            // in the middle.
            TheMouse->replayFrame = 0;
            TheMouse->ClearButtons();
        }
        String path = StartupDirectory;
        path += kReplayReturnSaveName;
        host.SetLoadRequest(path);
        return false;
    }
    // Removes the live keys so that only recorded ones count. The latched fields stay, so a key
    // held in two successive frames is pressed only in the first.
    for (KeyRecord& k : keys) k.down = 0;
    for (std::uint8_t code : host.KeyFrame(replayFrame)) keys[code].down = 1;
    ++replayFrame;
    return true;
}
