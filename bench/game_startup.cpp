// The game's part of start-up over the embedded content: the asset roots,
// the game file's header, the function tables with the game file's
// definitions, the 23 levels, and the first level's sprite graphics read
// from its scene.
#include <benchmark/benchmark.h>

#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"
#include "game/GameCallbacks.h"

namespace {

struct SceneFileWorld : SpriteWorld {
    Stream* SceneStream() override { return SceneFileStream; }
    const char* SceneFileName(GameNode* level) override { return level->sceneFileName.c_str(); }
};

void BM_GameStartup(benchmark::State& state) {
    SceneFileWorld world;
    SetSpriteWorld(&world);
    for (auto _ : state) {
        SetAssetPaths();
        ReplaceMissingAssetRoots();
        BuildAssetFolderPaths();
        OpenGameFile();
        ReadGameHeader();
        RegisterFunctionTables();
        TheGame = new KelGame();
        LoadGameDefinition();
        CloseGameFileStream();
        CurrentLevel = FindLevelByNumber(0);
        CurrentLevel->Start();
        benchmark::DoNotOptimize(FindAnimation(0, 0));

        CurrentLevel->ClearContents();
        CurrentLevel = nullptr;
        LevelList.Clear();
        delete TheGame;
        TheGame = nullptr;
        FreeDefinitionTables();
        FreeFunctionTables();
    }
    SetSpriteWorld(nullptr);
}
BENCHMARK(BM_GameStartup)->Unit(benchmark::kMillisecond);

}  // namespace
