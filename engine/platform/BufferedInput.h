#pragma once
// The mouse and the keyboard as buffered devices: while a device is acquired
// it keeps up to 256 items of what happened (an offset naming the key, axis
// or button, and a datum), and a read takes them in order. Keyboard offsets
// are the key codes of ScanCodes.h; a key or button datum has bit 7 set when
// it went down; an axis datum is a signed delta.
//
// The devices follow the window's focus like exclusive foreground devices:
// losing the focus takes an acquired device away (its next read reports
// InputLost, later reads NotAcquired) and it can be acquired again only while
// the window has the focus.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

struct DeviceItem {
    std::uint32_t offset = 0;
    std::uint32_t data = 0;
};

enum class PollResult {
    Ok,
    NotAcquired,     // nothing was read: the device is not acquired
    InputLost,       // the device was taken away since the last read
    BufferOverflow,  // items were dropped; the ones returned are in order
    Other,           // any other failure: nothing was read
};

constexpr std::uint32_t kDeviceBufferSize = 256;

// Mouse item offsets.
constexpr std::uint32_t kMouseOffsetX = 0;
constexpr std::uint32_t kMouseOffsetY = 4;
constexpr std::uint32_t kMouseOffsetWheel = 8;
constexpr std::uint32_t kMouseOffsetButton0 = 12;  // buttons 0 to 3 are 12 to 15

constexpr std::uint32_t kItemDown = 0x80;

class BufferedDevice {
public:
    virtual ~BufferedDevice() = default;
    virtual void Acquire() = 0;
    virtual void Unacquire() = 0;
    // Takes up to max items into items (count receives how many).
    virtual PollResult Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) = 0;
    // The device's state now, for resynchronising after an overflow: keys
    // (offset 0 to 255) or mouse buttons (kMouseOffsetButton0 + n) held down.
    virtual bool IsDownNow(std::uint32_t offset) const = 0;
    // A mouse with a wheel (more than two axes).
    virtual bool HasWheel() const { return true; }
};

// A device fed by the backend's event pump.
class QueuedDevice final : public BufferedDevice {
public:
    explicit QueuedDevice(bool focused = true) : focused_(focused) {}

    void Acquire() override;
    void Unacquire() override;
    PollResult Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) override;
    bool IsDownNow(std::uint32_t offset) const override;

    bool IsAcquired() const;
    // Backend side: queues one item while acquired (a full buffer drops it and
    // marks the overflow); the held state follows every item.
    void Post(std::uint32_t offset, std::uint32_t data);
    void SetFocus(bool focused);
    // Called with the new acquisition state whenever it changes (the SDL
    // backend captures the pointer while the mouse is acquired).
    void SetAcquireListener(std::function<void(bool acquired)> listener);

private:
    void SetAcquired(bool acquired, std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::deque<DeviceItem> items_;
    bool focused_;
    bool acquired_ = false;
    bool lost_ = false;
    bool overflow_ = false;
    bool down_[256] = {};
    std::function<void(bool)> listener_;
};

// The sink the backend's event pump calls: translated key codes, relative
// mouse motion, buttons 0 (left), 1 (right), 2 (middle), the wheel and the
// window's focus. It owns the system keyboard and mouse devices.
class InputQueue {
public:
    void PushKey(std::uint8_t keyCode, bool down);
    void PushMouseMotion(std::int32_t dx, std::int32_t dy);
    void PushButton(std::uint32_t button, bool down);
    // In the units the pump chooses; 120 per notch is the usual step.
    void PushWheel(std::int32_t delta);
    void SetFocus(bool focused);

    QueuedDevice& Keyboard() { return keyboard_; }
    QueuedDevice& Mouse() { return mouse_; }

private:
    QueuedDevice keyboard_;
    QueuedDevice mouse_;
};

// The process's input queue (the system keyboard and mouse).
InputQueue& SystemInput();

// The devices the engine opens as the system keyboard and mouse: those of
// SystemInput() unless others were installed (tests install scripted ones).
// Installed devices are not owned; nullptr goes back to the system ones.
BufferedDevice& SystemKeyboardDevice();
BufferedDevice& SystemMouseDevice();
void InstallInputDevices(BufferedDevice* keyboard, BufferedDevice* mouse);

}  // namespace platform
