/*
 * Tests the two adapters that give other parts of the engine access to a level's maps and
 * viewport: one for texts, one for the map code itself.
 */
#include <gtest/gtest.h>

#include "engine/world/Map.h"
#include "engine/world/MapWorlds.h"
#include "engine/world/ViewPort.h"
#include "world/FakeMapServices.h"

namespace {

// The map starts at world x 40 and the view is at 0, so its viewport x is 40 as well.
TEST(MapWorlds, TextsReachTheLevelsMaps) {
    FakeMapServices env;
    env.AddBitmap("BG", 300, 200);
    env.worldWidth = 1000;
    auto* map = new Map("ground", "BG", kMapStandard, 0, 40, 10, 0, 0, 0, 640, 480);
    env.maps.PushFront(map);
    Alarm gate;
    gate.SetName("gate");
    map->AddAlarmCopy(gate);

    MapTextWorld texts;
    EXPECT_STREQ(texts.MapName(map), "ground");
    EXPECT_EQ(texts.MapWidth(map), 300);
    EXPECT_EQ(texts.MapViewportX(map), 40);
    texts.SetMapParallax(map, 1, 1);
    EXPECT_FLOAT_EQ(map->parallaxX, 1);
    texts.AddMapText(map, nullptr);
    EXPECT_EQ(map->GetTexts().size(), 1u);
    texts.ResetMapTextLists();
    EXPECT_TRUE(map->GetTexts().empty());
    env.maps.Clear();
}

// The scroll takes effect at CommitPending: 100 + 30 = 130, with 30 as the frame's delta. After
// attaching null pointers, position and delta read 0 and the map list is null.
TEST(LevelMapServices, AnswersFromTheLevelsViewportAndMaps) {
    ViewPort view(2000, 1000, 0, 0, 640, 480);
    view.SetX(100);
    view.Scroll(30, 0);
    view.CommitPending();
    NodeList maps;
    LevelMapServices services;
    services.Attach(&view, &maps, 2000, 1000);
    EXPECT_FLOAT_EQ(services.ViewX(), 130);
    EXPECT_FLOAT_EQ(services.ViewWidth(), 640);
    EXPECT_FLOAT_EQ(services.ScrollDeltaX(), 30);
    EXPECT_FLOAT_EQ(services.WorldWidth(), 2000);
    EXPECT_EQ(services.LevelMaps(), &maps);
    services.Attach(nullptr, nullptr, 640, 480);
    EXPECT_FLOAT_EQ(services.ViewX(), 0);
    EXPECT_FLOAT_EQ(services.ScrollDeltaX(), 0);
    EXPECT_EQ(services.LevelMaps(), nullptr);
}

}  // namespace
