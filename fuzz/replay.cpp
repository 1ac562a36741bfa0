// Reads a replay file's frames (the body after its tag) and replays every
// frame through the mouse and keyboard polls.
#include <cstddef>
#include <cstdint>

#include "engine/core/Stream.h"
#include "engine/frame/InputHost.h"
#include "engine/frame/InputRecording.h"
#include "engine/frame/Keyboard.h"
#include "engine/frame/Mouse.h"
#include "engine/platform/headless/ScriptedInput.h"

namespace {
class ReplayHost : public InputHost {
public:
    bool IsReplaying() const override { return replaying; }
    InputRecording* CurrentRecording() override { return &recording; }
    void ClearReplaying() override { replaying = false; }
    bool replaying = true;
    InputRecording recording;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    ReplayHost host;
    if (!host.recording.ReadReplay(*stream)) return 0;
    SetInputHost(&host);
    platform::ScriptedDevice keyDevice, mouseDevice;
    {
        Keyboard keyboard(keyDevice);
        Mouse mouse(mouseDevice, Rect{0, 0, 640, 480});
        TheKeyboard = &keyboard;
        TheMouse = &mouse;
        MouseEvent mouseEvents[kFrameEventCapacity];
        KeyEvent keyEvents[kFrameEventCapacity];
        for (std::uint32_t f = 0; f < 100000 && host.replaying; ++f) {
            mouse.Poll(mouseEvents);
            keyboard.Poll(keyEvents);
        }
        TheKeyboard = nullptr;
        TheMouse = nullptr;
    }
    SetInputHost(nullptr);
    return 0;
}
