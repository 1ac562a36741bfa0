// Reads a replay file (tag, key frames, mouse flags, mouse moves) with the
// game object's reader and replays every frame it accepts through the mouse
// and keyboard polls.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/frame/input/InputHost.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"

namespace {
class ReplayHost : public InputHost {
public:
    bool IsRecording() const override { return false; }
    bool IsReplaying() const override { return replaying; }
    std::uint32_t ReplayAbortKey() const override { return 62; }
    // The two lists can differ in length, so the shorter one sets the count: 5 flags and 3 moves
    // give 3 frames, and each index below that is valid in both.
    std::uint32_t MouseFrameCount() const override {
        return static_cast<std::uint32_t>(std::min(r.mouseFlags.size(), r.mouseMoves.size()));
    }
    std::uint32_t KeyFrameCount() const override { return static_cast<std::uint32_t>(r.keys.size()); }
    RecordedMouse MouseFrame(std::uint32_t i) const override {
        return RecordedMouse{r.mouseFlags.at(i), r.mouseMoves.at(i).x, r.mouseMoves.at(i).y, r.mouseMoves.at(i).wheel};
    }
    std::vector<std::uint8_t> KeyFrame(std::uint32_t i) const override { return r.keys.at(i); }
    float ViewportX() const override { return 0; }
    float ViewportY() const override { return 0; }
    void RestoreReplayFrameRate() override {}
    // This is what ends the poll loop below, which tests the flag before each frame.
    void ClearReplaying() override { replaying = false; }
    void SetLoadRequest(const String&) override {}
    bool replaying = true;
    InputRecording r;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    // The process id keeps fuzzers running side by side from overwriting each other's file. Within
    // one process each input reuses the path, and opening with "wb" drops the earlier contents.
    static const std::string path = "/tmp/quorvel_fuzz_replay_" + std::to_string(getpid()) + ".rep";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    ReplayHost host;
    const bool ok = ReadReplayFile(path.c_str(), &host.r);
    // Removed before the result is tested, so a refused recording leaves no file behind either.
    std::remove(path.c_str());
    if (!ok) return 0;
    SetInputHost(&host);
    // Declared outside the block so that the devices outlive the keyboard and mouse built on them.
    platform::ScriptedDevice keyDevice, mouseDevice;
    {
        Keyboard keyboard(keyDevice);
        Mouse mouse(mouseDevice, Rect{0, 0, 640, 480});
        TheKeyboard = &keyboard;
        TheMouse = &mouse;
        MouseEvent mouseEvents[kFrameEventCapacity];
        KeyEvent keyEvents[kFrameEventCapacity];
        // The frame limit bounds the run if the replay has not ended by itself.
        for (std::uint32_t f = 0; f < 100000 && host.replaying; ++f) {
            mouse.Poll(mouseEvents);
            keyboard.Poll(keyEvents);
            // Whatever moves were recorded, the position must stay within the rectangle given to
            // the mouse, with 639 and 479 the last values allowed.
            if (mouse.x < 0 || mouse.x >= 640 || mouse.y < 0 || mouse.y >= 480) __builtin_trap();
        }
        // The globals point at locals of this block, so they are cleared before those go out of
        // scope. The host is likewise withdrawn before the function returns.
        TheKeyboard = nullptr;
        TheMouse = nullptr;
    }
    SetInputHost(nullptr);
    return 0;
}
