/*
 * Builds a small level with sprites and a text variable, saves it, loads it and saves it again,
 * expecting identical bytes. The engine works through globals here, so the hooks, startup folder,
 * game and level are installed before use and taken down at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Variable.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"
#include "engine/world/WorldLevelHooks.h"
#include "support/TempDir.h"

namespace {

// A level of the engine's own sprites and texts saved, loaded and saved again.
TEST(WorldLevel, SpritesAndTextsRoundTripThroughTheLevelRecord) {
    TempDir dir;
    WorldLevelHooks hooks;
    LevelSpriteWorld world;
    SetLevelHooks(&hooks);
    SetSpriteWorld(&world);
    const String startup = StartupDirectory;
    StartupDirectory = dir.path().c_str();
    TheGame = new KelGame();
    auto* level = new GameNode();
    level->number = 1;
    level->name = "Only";
    AddLevel(level);
    TheGame->SwitchLevel();
    ASSERT_EQ(CurrentLevel, level);
    // Lists 0, 1 and 2 receive priorities 5, 4 and 3, and the sprite in list 1 alone is flagged as
    // main character.
    for (int i = 0; i < 3; ++i) {
        auto* s = new Sprite();
        s->SetDisplayList(i);
        s->SetPriority(static_cast<std::uint32_t>(5 - i));
        s->SetMainCharacter(i == 1 ? 1 : 0);
        ASSERT_TRUE(level->AddSprite(s));
    }
    ASSERT_NE(MainCharacter, nullptr);
    auto* text = new Variable();
    text->SetName("score");
    text->SetInt(42);
    level->AddVariable(text);

    const std::string a = dir / "a.sat", b = dir / "b.sat";
    // A request is just noted; RunPendingRequests carries it out, so each save or load needs both
    // calls.
    TheGame->SetSaveRequest(a.c_str());
    TheGame->RunPendingRequests();
    TheGame->SetLoadRequest(a.c_str());
    TheGame->RunPendingRequests();
    EXPECT_EQ(CurrentLevel->DisplayList(1).GetCount(), 1u);
    // Loading must point the global at the newly loaded sprite in list 1.
    EXPECT_EQ(MainCharacter, CurrentLevel->DisplayList(1).First());
    TheGame->SetSaveRequest(b.c_str());
    TheGame->RunPendingRequests();
    EXPECT_EQ(dir.Read("b.sat"), dir.Read("a.sat"));
    std::size_t fps = 0;
    for (node* n = CurrentLevel->variables.First(); n != CurrentLevel->variables.End(); n = n->next)
        if (std::string(static_cast<Variable*>(n)->GetName()).rfind("FPS", 0) == 0) ++fps;
    EXPECT_EQ(fps, 1u);  // the "FPS" text exists exactly once

    // The hooks and the sprite world are locals, so their globals are cleared before the function
    // returns.
    LevelList.Clear();
    CurrentLevel = nullptr;
    MainCharacter = nullptr;
    delete TheGame;
    TheGame = nullptr;
    StartupDirectory = startup;
    SetSpriteWorld(nullptr);
    SetLevelHooks(nullptr);
}

}  // namespace
