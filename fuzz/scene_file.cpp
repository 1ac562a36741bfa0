// The level block of a scene file: any bytes either read into a level or end
// in the corrupt-scene report, never in an overrun, a hang or a huge
// allocation.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/SceneFile.h"
#include "tests/support/LevelWorld.h"

namespace {
level_world::Installed* world = nullptr;
GameNode* level = nullptr;
}  // namespace

// Before the first input: the world, and the font configuration, which is
// loaded once for the process and kept.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    world = new level_world::Installed(64, 48);
    world->maps.AddBitmap("BACK", 64, 48, 0x00303030);
    world->maps.AddBitmap("PANEL", 32, 16, 0x00505050);
    world->maps.AddBitmap("SKY", 16, 8, 0x00707070);
    Variable warm;
    warm.SetFontName("Arial");
    level = new GameNode();
    CurrentLevel = level;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    try {
        ReadSceneBlock(*stream, "FUZZ", level);
    } catch (const platform::FatalErrorRaised&) {
    }
    level->ClearContents();
    delete TheCursor;
    // The world's log of sounds played would grow with every input, and an
    // input that keeps memory is checked for leaks at length.
    world->sprites.log.clear();
    return 0;
}
