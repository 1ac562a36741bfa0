/*
 * Posts pushed input events, stamped with the clock's milliseconds, to the two system devices, and
 * hands out the devices the engine reads behind the BufferedDevice interface. SystemDevice adapts
 * an InputDevice to that interface by forwarding each call. An installed replacement diverts only
 * the reading side: the queue goes on posting to the system devices.
 */
#include "engine/platform/BufferedInput.h"

#include "engine/platform/Clock.h"

namespace platform {

namespace {
// A system device seen through the engine's interface.
class SystemDevice final : public BufferedDevice {
public:
    explicit SystemDevice(InputDevice& device) : device_(device) {}
    void Acquire() override { device_.Acquire(); }
    void Unacquire() override { device_.Unacquire(); }
    PollResult Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) override {
        switch (device_.Read(items, max, count)) {
            case DeviceResult::Ok: return PollResult::Ok;
            case DeviceResult::NotAcquired: return PollResult::NotAcquired;
            case DeviceResult::InputLost: return PollResult::InputLost;
            case DeviceResult::BufferOverflow: return PollResult::BufferOverflow;
        }
        // Reached only by a value outside the four cases above.
        return PollResult::Other;
    }
    bool IsDownNow(std::uint32_t offset) const override { return device_.IsDown(offset); }

private:
    InputDevice& device_;
};

BufferedDevice* installedKeyboard = nullptr;
BufferedDevice* installedMouse = nullptr;
}  // namespace

void InputQueue::PushKey(std::uint32_t keyCode, bool down) {
    // Keeps a key's offset within 1 to 255; other codes are dropped.
    if (keyCode == 0 || keyCode > 0xFF) return;
    KeyboardDevice().Post(keyCode, down ? kItemDown : 0, Milliseconds());
}

void InputQueue::PushMouseMotion(std::int32_t dx, std::int32_t dy) {
    // The signed delta travels as its 32-bit pattern, so -3 is posted as 0xFFFFFFFD; an axis that
    // did not move posts nothing.
    if (dx != 0) MouseDevice().Post(kMouseOffsetX, static_cast<std::uint32_t>(dx), Milliseconds());
    if (dy != 0) MouseDevice().Post(kMouseOffsetY, static_cast<std::uint32_t>(dy), Milliseconds());
}

void InputQueue::PushButton(std::uint32_t button, bool down) {
    // Buttons above 3 share the offset of button 3: button 7 posts at kMouseOffsetButton0 + 3.
    if (button > 3) button = 3;
    MouseDevice().Post(kMouseOffsetButton0 + button, down ? kItemDown : 0, Milliseconds());
}

void InputQueue::PushWheel(std::int32_t delta) {
    if (delta != 0) MouseDevice().Post(kMouseOffsetWheel, static_cast<std::uint32_t>(delta), Milliseconds());
}

void InputQueue::SetFocus(bool focused) {
    if (focused) return;
    KeyboardDevice().Lose();
    MouseDevice().Lose();
}

InputQueue& SystemInput() {
    static InputQueue queue;
    return queue;
}

BufferedDevice& SystemKeyboardDevice() {
    // The adapter is built on the first call, whether or not a replacement is installed.
    static SystemDevice keyboard(KeyboardDevice());
    return installedKeyboard ? *installedKeyboard : keyboard;
}

BufferedDevice& SystemMouseDevice() {
    static SystemDevice mouse(MouseDevice());
    return installedMouse ? *installedMouse : mouse;
}

void InstallInputDevices(BufferedDevice* keyboard, BufferedDevice* mouse) {
    installedKeyboard = keyboard;
    installedMouse = mouse;
}

}  // namespace platform
