/*
 * Creates the keyboard and mouse and installs an input object that forwards to them. Opening
 * closes an earlier pair first, so repeated calls do not leak devices.
 */
#include "engine/frame/input/InputDevices.h"

#include "engine/frame/input/EngineInput.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"

namespace {
class OpenedInput final : public EngineInput {
public:
    void Acquire() override {
        if (TheKeyboard) TheKeyboard->Acquire();
        if (TheMouse) TheMouse->Acquire();
    }
    void Unacquire() override {
        if (TheMouse) TheMouse->Unacquire();
        if (TheKeyboard) TheKeyboard->Unacquire();
    }
    void AcquireMouse() override {
        if (TheMouse) TheMouse->Acquire();
    }
    void UnacquireMouse() override {
        if (TheMouse) TheMouse->Unacquire();
    }
    void Clear() override {
        // The base call empties the device buffers; the calls after it reset the records built
        // from earlier items.
        EngineInput::Clear();
        if (TheKeyboard) TheKeyboard->Clear();
        if (TheMouse) TheMouse->ClearButtons();
    }
};
OpenedInput openedInput;
}  // namespace

void OpenInputDevices(const Rect& clientRect, void* window) {
    CloseInputDevices();
    TheKeyboard = new Keyboard(window);
    TheMouse = new Mouse(clientRect, window);
    SetEngineInput(&openedInput);
}

void CloseInputDevices() {
    if (!TheKeyboard && !TheMouse) return;
    // Goes back to the default input before the deletes, so Input no longer leads to the devices
    // being destroyed.
    SetEngineInput(nullptr);
    delete TheMouse;
    TheMouse = nullptr;
    delete TheKeyboard;
    TheKeyboard = nullptr;
}
