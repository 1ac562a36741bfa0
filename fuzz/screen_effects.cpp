// The save records of the screen effects and the viewport: any bytes load or
// fail cleanly, and a loaded effect then runs a few frames on a small display
// without writing outside it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/Video.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GammaRamp.h"
#include "engine/world/OpenClose.h"
#include "engine/world/RandomDissolve.h"
#include "engine/world/ViewPort.h"

namespace {
bool SetUpDisplay() {
    platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
    SetDisplayMode(40, 30, 32);
    Windowed = 0;
    platform::Video().CreateMainWindow("Kel", 40, 30, false);
    return InitGraphics();
}
}  // namespace

// The first byte picks the record: 0 GammaRamp, 1 OpenClose, 2 RandomDissolve, 3 ViewPort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = SetUpDisplay();
    if (!ready || size < 1) return 0;
    auto stream = Stream::FromMemory(data + 1, static_cast<std::uint32_t>(size - 1));
    switch (data[0] % 4) {
        case 0: {
            GammaRamp g;
            g.Load(*stream);
            for (int i = 0; i < 4; ++i) g.Update();
            break;
        }
        case 1: {
            OpenClose o;
            o.Load(*stream);
            for (int i = 0; i < 4; ++i) o.Update();
            break;
        }
        case 2: {
            RandomDissolve d;
            d.Load(*stream);
            for (int i = 0; i < 4; ++i) d.Update();
            break;
        }
        default: {
            ViewPort v;
            v.Load(*stream);
            v.Scroll(3, -2);
            v.CommitPending();
            v.DrawScrollBox();
            break;
        }
    }
    return 0;
}
