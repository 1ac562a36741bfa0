/*
 * Passes acquire, release and clear calls to the platform's keyboard and mouse, and keeps the
 * pointer to the input object that callers get.
 */
#include "engine/frame/input/EngineInput.h"

#include "engine/platform/InputDevice.h"

void EngineInput::Acquire() {
    platform::KeyboardDevice().Acquire();
    platform::MouseDevice().Acquire();
}

void EngineInput::Unacquire() {
    platform::MouseDevice().Unacquire();
    platform::KeyboardDevice().Unacquire();
}

void EngineInput::AcquireMouse() { platform::MouseDevice().Acquire(); }
void EngineInput::UnacquireMouse() { platform::MouseDevice().Unacquire(); }

void EngineInput::Clear() {
    platform::KeyboardDevice().ClearBuffer();
    platform::MouseDevice().ClearBuffer();
}

namespace {
EngineInput defaultInput;
// Starts at the default and returns to it on null, so Input can dereference it untested.
EngineInput* installed = &defaultInput;
}  // namespace

EngineInput& Input() { return *installed; }
void SetEngineInput(EngineInput* input) { installed = input ? input : &defaultInput; }
