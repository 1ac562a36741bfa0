// The level block of a scene file: any bytes either read into a level or end
// in the corrupt-scene report, never in an overrun, a hang or a huge
// allocation.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <sanitizer/lsan_interface.h>

#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/SceneFile.h"
#include "tests/support/LevelWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static level_world::Installed* world = [] {
        platform::SetFatalHandler(platform::ThrowingFatalHandler);
        auto* w = new level_world::Installed(64, 48);
        w->maps.AddBitmap("BACK", 64, 48, 0x00303030);
        w->maps.AddBitmap("PANEL", 32, 16, 0x00505050);
        w->maps.AddBitmap("SKY", 16, 8, 0x00707070);
        // The font configuration is loaded once for the process and kept.
        __lsan::ScopedDisabler keep;
        Variable warm;
        warm.SetFontName("Arial");
        return w;
    }();
    (void)world;
    if (size > (1u << 16)) return 0;
    static GameNode* level = new GameNode();
    CurrentLevel = level;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    try {
        ReadSceneBlock(*stream, "FUZZ", level);
    } catch (const platform::FatalErrorRaised&) {
    }
    level->ClearContents();
    delete TheCursor;
    return 0;
}
