#include "engine/platform/BufferedInput.h"

#include <algorithm>

namespace platform {

void QueuedDevice::SetAcquired(bool acquired, std::unique_lock<std::mutex>& lock) {
    if (acquired_ == acquired) return;
    acquired_ = acquired;
    // A newly acquired device starts with an empty buffer.
    items_.clear();
    overflow_ = false;
    auto listener = listener_;
    lock.unlock();
    if (listener) listener(acquired);
    lock.lock();
}

void QueuedDevice::Acquire() {
    std::unique_lock lock(mutex_);
    if (!focused_) return;
    lost_ = false;
    SetAcquired(true, lock);
}

void QueuedDevice::Unacquire() {
    std::unique_lock lock(mutex_);
    lost_ = false;
    SetAcquired(false, lock);
}

bool QueuedDevice::IsAcquired() const {
    std::lock_guard lock(mutex_);
    return acquired_;
}

PollResult QueuedDevice::Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) {
    std::lock_guard lock(mutex_);
    *count = 0;
    if (lost_) {
        lost_ = false;
        return PollResult::InputLost;
    }
    if (!acquired_) return PollResult::NotAcquired;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(max, items_.size()));
    for (std::uint32_t i = 0; i < n; ++i) {
        items[i] = items_.front();
        items_.pop_front();
    }
    *count = n;
    if (overflow_) {
        overflow_ = false;
        return PollResult::BufferOverflow;
    }
    return PollResult::Ok;
}

bool QueuedDevice::IsDownNow(std::uint32_t offset) const {
    std::lock_guard lock(mutex_);
    return offset < 256 && down_[offset];
}

void QueuedDevice::Post(std::uint32_t offset, std::uint32_t data) {
    std::lock_guard lock(mutex_);
    if (!acquired_) return;
    // Held state by offset: for the mouse only the button offsets mean anything.
    if (offset < 256) down_[offset] = (data & kItemDown) != 0;
    if (items_.size() >= kDeviceBufferSize) {
        overflow_ = true;
        return;
    }
    items_.push_back(DeviceItem{offset, data});
}

void QueuedDevice::SetFocus(bool focused) {
    std::unique_lock lock(mutex_);
    focused_ = focused;
    if (!focused) {
        std::fill(std::begin(down_), std::end(down_), false);
        if (acquired_) {
            lost_ = true;
            SetAcquired(false, lock);
        }
    }
}

void QueuedDevice::SetAcquireListener(std::function<void(bool)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void InputQueue::PushKey(std::uint8_t keyCode, bool down) {
    if (keyCode == 0) return;
    keyboard_.Post(keyCode, down ? kItemDown : 0);
}

void InputQueue::PushMouseMotion(std::int32_t dx, std::int32_t dy) {
    if (dx != 0) mouse_.Post(kMouseOffsetX, static_cast<std::uint32_t>(dx));
    if (dy != 0) mouse_.Post(kMouseOffsetY, static_cast<std::uint32_t>(dy));
}

void InputQueue::PushButton(std::uint32_t button, bool down) {
    if (button > 3) return;
    mouse_.Post(kMouseOffsetButton0 + button, down ? kItemDown : 0);
}

void InputQueue::PushWheel(std::int32_t delta) {
    if (delta != 0) mouse_.Post(kMouseOffsetWheel, static_cast<std::uint32_t>(delta));
}

void InputQueue::SetFocus(bool focused) {
    keyboard_.SetFocus(focused);
    mouse_.SetFocus(focused);
}

InputQueue& SystemInput() {
    static InputQueue queue;
    return queue;
}

namespace {
BufferedDevice* installedKeyboard = nullptr;
BufferedDevice* installedMouse = nullptr;
}  // namespace

BufferedDevice& SystemKeyboardDevice() { return installedKeyboard ? *installedKeyboard : SystemInput().Keyboard(); }
BufferedDevice& SystemMouseDevice() { return installedMouse ? *installedMouse : SystemInput().Mouse(); }

void InstallInputDevices(BufferedDevice* keyboard, BufferedDevice* mouse) {
    installedKeyboard = keyboard;
    installedMouse = mouse;
}

}  // namespace platform
