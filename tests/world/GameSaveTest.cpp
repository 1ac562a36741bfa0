// Saves and loads through KelGame on the real game's levels, the way the
// program carries them out at the start of a frame.
#include <gtest/gtest.h>

#include "tests/world/RealGame.h"

using namespace real_game;

namespace {

class GameSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Start()); }
    RealGame game;
};

// Every level but the network one, which without a session only waits for
// its players. Between the load and the save no frame runs, so the second
// save shows exactly what the load restored.
TEST_F(GameSaveTest, SaveLoadSaveIsByteIdenticalOnEveryLevelFromItselfAndFromAnother) {
    int levels = 0;
    for (std::int32_t k = 0; k < kLevelCount; ++k) {
        ASSERT_TRUE(game.GoTo(k));
        SCOPED_TRACE(CurrentLevel->name.str());
        if (CurrentLevel->networkLevel) continue;
        game.Passes(3);
        const auto saved = game.SaveNow(game.folder / "level.sat");
        ASSERT_GT(saved.size(), 7u);
        game.LoadNow(game.folder / "level.sat");
        EXPECT_TRUE(SameBytes(game.SaveNow(game.folder / "same.sat"), saved)) << "loaded on the level itself";
        game.Passes(2);
        // From another level (the opening, or the menu for the opening).
        ASSERT_TRUE(game.GoTo(k == 0 ? 1 : 0));
        game.LoadNow(game.folder / "level.sat");
        EXPECT_EQ(CurrentLevel, FindLevelByNumber(k));
        EXPECT_TRUE(SameBytes(game.SaveNow(game.folder / "other.sat"), saved)) << "loaded from another level";
        game.Passes(2);
        EXPECT_TRUE(game.dialogs.Errors().empty());
        ++levels;
    }
    EXPECT_EQ(levels, kLevelCount - 1);
}

}  // namespace
