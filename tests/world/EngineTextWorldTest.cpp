/*
 * Checks the adapter through which texts reach maps, the back buffer, input state and the current
 * level's variables. It is reached through a global set by SetTextWorld, and its answers depend on
 * other globals such as CurrentLevel, so the tests set these up before they query it.
 */
#include "engine/world/EngineTextWorld.h"

#include <gtest/gtest.h>

#include "engine/core/Variable.h"
#include "engine/frame/display/Display.h"
#include "engine/world/GameNode.h"
#include "engine/world/Map.h"
#include "world/FakeMapServices.h"

// Comparing addresses shows that the engine's own instance is in place without any call to install
// it here.
TEST(EngineTextWorld, IsInstalledAtStartUp) { EXPECT_EQ(&GetTextWorld(), &TheEngineTextWorld()); }

TEST(EngineTextWorld, TextsReachTheLevelMapsAndTheBackBuffer) {
    FakeMapServices env;
    env.AddBitmap("BG", 300, 200);
    auto* hud = new Map("hud", "BG", kMapStandard, 0, 40, 20, 0, 0, 0, 1000, 480);
    env.maps.InsertBefore(hud, env.maps.End());
    SetTextWorld(&TheEngineTextWorld());

    Variable text;
    text.SetMap("hud");
    ASSERT_EQ(text.map, hud);
    // The frame has inclusive edges, so right and bottom are the map's width and height minus 1.
    EXPECT_EQ(text.screenFrame, (Rect{0, 0, static_cast<std::int32_t>(hud->GetWidth()) - 1,
                                      static_cast<std::int32_t>(hud->GetHeight()) - 1}));
    EXPECT_STREQ(GetTextWorld().MapName(hud), "hud");
    EXPECT_EQ(GetTextWorld().MapWorldX(hud), hud->GetWorldX());
    EXPECT_EQ(GetTextWorld().MapViewportX(hud), hud->GetViewportX());
    GetTextWorld().AddMapText(hud, &text);
    ASSERT_EQ(hud->GetTexts().size(), 1u);
    GetTextWorld().ResetMapTextLists();
    EXPECT_TRUE(hud->GetTexts().empty());
    hud->SetParallaxX(0.25f);
    GetTextWorld().SetMapParallax(hud, 1.0f, 1.0f);
    EXPECT_EQ(hud->parallaxX, 1.0f);
    EXPECT_EQ(GetTextWorld().FindMapByName("nowhere"), nullptr);
    EXPECT_EQ(GetTextWorld().FindMapByName(nullptr), nullptr);

    // The leading :: picks the engine's global, which shares its name with the method.
    EXPECT_EQ(GetTextWorld().BackSurface(), ::BackSurface);
    EXPECT_EQ(GetTextWorld().ScreenWidth(), static_cast<std::int32_t>(::ScreenWidth));
    // No input devices open: nothing is pressed.
    EXPECT_FALSE(GetTextWorld().IsKeyDown(0x50));
    EXPECT_FALSE(GetTextWorld().IsMouseButtonDown(0));
    EXPECT_EQ(GetTextWorld().MouseWorldX(), 0.0f);
    // No level and no game object yet.
    EXPECT_EQ(GetTextWorld().LevelVariables(), nullptr);
    EXPECT_FALSE(GetTextWorld().IsCursorVisible());
    float x = 0, y = 0;
    EXPECT_FALSE(GetTextWorld().SpriteHotPoint(nullptr, 0, &x, &y));
    // Detaches the text from the map before the locals are destroyed, the text first and env after
    // it.
    text.map = nullptr;
}

TEST(EngineTextWorld, VariablesAreFoundInTheCurrentLevel) {
    SetTextWorld(&TheEngineTextWorld());
    GameNode level;
    // The level lives on the stack, so the global must be put back before the test ends or it
    // would dangle.
    GameNode* before = CurrentLevel;
    CurrentLevel = &level;
    auto* score = new Variable();
    score->SetName("Score");
    level.variables.PushFront(score);
    EXPECT_EQ(FindVariable("Score"), score);
    VariableRef("Score")->SetInt(12);
    EXPECT_EQ(score->ToInt(), 12);
    // An unknown name refers to the shared default variable instead of null, so a caller can
    // always dereference the result.
    EXPECT_EQ(VariableRef("Missing").Get(), &DefaultVariable());
    CurrentLevel = before;
}
