#pragma once
// Buffered input devices in the form the engine's keyboard and mouse read:
// each device keeps up to 256 items (an offset naming the key or axis and a
// datum) while it is acquired; a read takes them in order. The backends post
// items from their window events; losing the focus unacquires both devices.
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

struct DeviceItem {
    std::uint32_t offset = 0;  // keyboard: the key code; mouse: kMouseX ... kMouseButton0 + n
    std::uint32_t data = 0;    // keyboard and buttons: 0x80 when down; axes: a signed delta
    std::uint32_t timeMs = 0;
    std::uint32_t sequence = 0;
};

enum class DeviceResult {
    Ok,
    NotAcquired,     // the device is not acquired: nothing was read
    InputLost,       // the device was taken away since the last read (focus lost)
    BufferOverflow,  // items were dropped; the ones returned are still in order
};

// Mouse item offsets.
constexpr std::uint32_t kMouseX = 0;
constexpr std::uint32_t kMouseY = 4;
constexpr std::uint32_t kMouseZ = 8;
constexpr std::uint32_t kMouseButton0 = 12;

class InputDevice {
public:
    static constexpr std::uint32_t kBufferSize = 256;

    void Acquire();
    void Unacquire();
    bool IsAcquired() const;
    // Called by the backend when the window loses the focus: the device is
    // unacquired and the next read reports InputLost.
    void Lose();

    // Backend side: queues one item when the device is acquired.
    void Post(std::uint32_t offset, std::uint32_t data, std::uint32_t timeMs);
    // Takes up to max items into items; count receives how many.
    DeviceResult Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count);
    void ClearBuffer();

    // Current state of keys (by offset below 256), kept by Post for polling
    // devices that read state rather than items.
    bool IsDown(std::uint32_t offset) const;

private:
    mutable std::mutex lock_;
    std::deque<DeviceItem> items_;
    bool acquired_ = false;
    bool lost_ = false;
    bool overflow_ = false;
    std::uint32_t sequence_ = 0;
    bool down_[256] = {};
};

InputDevice& KeyboardDevice();
InputDevice& MouseDevice();

}  // namespace platform
