// Loads save files into a running game built of the engine's own sprites,
// maps, texts and level services, from arbitrary bytes: a bad file must be
// refused whole, a good one is loaded, saved again and run.
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/FileDialogs.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"
#include "engine/world/WorldLevelHooks.h"
#include "fuzz/FuzzGame.h"

namespace {

WorldLevelHooks hooks;
LevelSpriteWorld spriteWorld;

void OnStart(GameNode* level) {
    if (level->number != 1) return;
    auto* sprite = new Sprite();
    sprite->SetDisplayList(2);
    sprite->SetMainCharacter(1);
    level->AddSprite(sprite);
    level->behavior.AddFunction(0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzz_game::StartFuzzGame(hooks, &spriteWorld, &OnStart), true);
    (void)ready;
    fuzz_game::RunFuzzSave(data, size, true);
    return 0;
}
