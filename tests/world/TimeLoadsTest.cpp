/*
 * Starts the game, saves level 21 once, and loads that same save 300 times.
 */
#include <gtest/gtest.h>
#include "tests/world/RealGame.h"
using namespace real_game;
TEST(TimeLoads, Story) {
    RealGame game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoTo(21));
    auto a = game.SaveNow(game.folder / "x.sat");
    for (int i = 0; i < 300; ++i) game.LoadNow(game.folder / "x.sat");
}
