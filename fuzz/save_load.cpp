// Loads save files and replay files from arbitrary bytes into a running game
// of three levels with a few objects. A bad file must be refused whole; a
// good one is loaded, saved again, and its replay frames taken.
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "fuzz/FuzzGame.h"

namespace {

class FuzzMap : public node {
    KEL_DECLARE_CLASS(FuzzMap)
};
KEL_DEFINE_CLASS(FuzzMap, "FuzzMap")

class FuzzSprite : public node {
    KEL_DECLARE_CLASS(FuzzSprite)
public:
    void Save(Stream& s) const override {
        s.WriteI32(displayList);
        s.WriteObject(map);
    }
    void Load(Stream& s) override {
        s.ReadI32(&displayList);
        // Not owned: the level's map list holds it (first met here, it waits
        // for that list), as a sprite's map does.
        FuzzMap* m = nullptr;
        s.ReadObject(&m, Stream::kBorrowed);
        map = m;
    }
    std::int32_t displayList = 0;
    node* map = nullptr;
};
KEL_DEFINE_CLASS(FuzzSprite, "FuzzSprite")


class Hooks : public LevelHooks {
public:
    const char* ClassName(LevelObjectKind kind) override {
        if (kind == LevelObjectKind::kSprite) return "FuzzSprite";
        if (kind == LevelObjectKind::kMap) return "FuzzMap";
        return LevelHooks::ClassName(kind);
    }
    std::int32_t SpriteDisplayList(const node* s) override {
        auto* f = dynamic_cast<const FuzzSprite*>(s);
        return f ? f->displayList : -1;
    }
};

Hooks hooks;

void OnStart(GameNode* level) {
    if (level->number != 1) return;
    auto* map = new FuzzMap();
    level->AddMap(map);
    auto* sprite = new FuzzSprite();
    sprite->displayList = 2;
    sprite->map = map;
    level->AddSprite(sprite);
    level->behavior.AddFunction(0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzz_game::StartFuzzGame(hooks, nullptr, &OnStart), true);
    (void)ready;
    fuzz_game::RunFuzzSave(data, size, false);
    return 0;
}
