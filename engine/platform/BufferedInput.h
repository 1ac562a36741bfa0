#pragma once
// The mouse and the keyboard as the engine's Mouse and Keyboard read them:
// buffered devices (InputDevice.h) behind one interface, so that tests and
// headless runs can script what each poll returns. Keyboard offsets are the
// key codes of KeyCodes.h; a key or button datum has bit 7 set when it went
// down; an axis datum is a signed delta.
#include <cstdint>

#include "engine/platform/InputDevice.h"

namespace platform {

enum class PollResult {
    Ok,
    NotAcquired,     // nothing was read: the device is not acquired
    InputLost,       // the device was taken away since the last read
    BufferOverflow,  // items were dropped; the ones returned are in order
    Other,           // any other failure: nothing was read
};

constexpr std::uint32_t kDeviceBufferSize = InputDevice::kBufferSize;
constexpr std::uint32_t kMouseOffsetX = kMouseX;
constexpr std::uint32_t kMouseOffsetY = kMouseY;
constexpr std::uint32_t kMouseOffsetWheel = kMouseZ;
constexpr std::uint32_t kMouseOffsetButton0 = kMouseButton0;  // buttons 0 to 3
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

// The sink an event pump may call instead of posting items itself: key codes
// (already translated), relative motion, buttons 0 (left), 1 (right),
// 2 (middle), 3 (any other), the wheel and the focus. It feeds the system
// devices, KeyboardDevice() and MouseDevice().
class InputQueue {
public:
    void PushKey(std::uint32_t keyCode, bool down);
    void PushMouseMotion(std::int32_t dx, std::int32_t dy);
    void PushButton(std::uint32_t button, bool down);
    // 120 per notch.
    void PushWheel(std::int32_t delta);
    // Losing the focus takes both devices away (their next read reports
    // InputLost); regaining it changes nothing until they are acquired.
    void SetFocus(bool focused);
};
InputQueue& SystemInput();

// The devices the engine opens as the system keyboard and mouse: the system
// devices unless others were installed (tests install scripted ones).
// Installed devices are not owned; nullptr goes back to the system ones.
BufferedDevice& SystemKeyboardDevice();
BufferedDevice& SystemMouseDevice();
void InstallInputDevices(BufferedDevice* keyboard, BufferedDevice* mouse);

}  // namespace platform
