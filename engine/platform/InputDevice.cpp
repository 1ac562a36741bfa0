/*
 * Passes input items from the code that posts them to the code that reads them, through a bounded
 * queue with a table of held keys beside it. Post does nothing unless the device is acquired, and
 * both Unacquire and Lose empty the queue and the table. Each device guards its state with one
 * mutex, since posting and reading may happen on different threads.
 */
#include "engine/platform/InputDevice.h"

#include <algorithm>

namespace platform {

void InputDevice::Acquire() {
    std::lock_guard<std::mutex> g(lock_);
    acquired_ = true;
}

void InputDevice::Unacquire() {
    std::lock_guard<std::mutex> g(lock_);
    acquired_ = false;
    lost_ = false;
    items_.clear();
    std::fill(std::begin(down_), std::end(down_), false);
}

bool InputDevice::IsAcquired() const {
    std::lock_guard<std::mutex> g(lock_);
    return acquired_;
}

void InputDevice::Lose() {
    std::lock_guard<std::mutex> g(lock_);
    if (acquired_) lost_ = true;
    acquired_ = false;
    items_.clear();
    std::fill(std::begin(down_), std::end(down_), false);
}

void InputDevice::Post(std::uint32_t offset, std::uint32_t data, std::uint32_t timeMs) {
    std::lock_guard<std::mutex> g(lock_);
    if (!acquired_) return;
    // Done before the check for a full queue, so a key's release still reaches the table when its
    // item is dropped. Only bit 0x80 counts.
    if (offset < 256) down_[offset] = (data & 0x80u) != 0;
    if (items_.size() >= kBufferSize) {
        overflow_ = true;
        return;
    }
    items_.push_back(DeviceItem{offset, data, timeMs, sequence_++});
}

DeviceResult InputDevice::Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) {
    std::lock_guard<std::mutex> g(lock_);
    *count = 0;
    // Tested before acquired_, so a loss is reported once even if the device was acquired again
    // meanwhile.
    if (lost_) {
        lost_ = false;
        return DeviceResult::InputLost;
    }
    if (!acquired_) return DeviceResult::NotAcquired;
    while (*count < max && !items_.empty()) {
        items[(*count)++] = items_.front();
        items_.pop_front();
    }
    // The items copied above are still handed over, with count set.
    if (overflow_) {
        overflow_ = false;
        return DeviceResult::BufferOverflow;
    }
    return DeviceResult::Ok;
}

void InputDevice::ClearBuffer() {
    std::lock_guard<std::mutex> g(lock_);
    items_.clear();
    overflow_ = false;
}

bool InputDevice::IsDown(std::uint32_t offset) const {
    std::lock_guard<std::mutex> g(lock_);
    return offset < 256 && down_[offset];
}

InputDevice& KeyboardDevice() {
    static InputDevice device;
    return device;
}

InputDevice& MouseDevice() {
    static InputDevice device;
    return device;
}

}  // namespace platform
