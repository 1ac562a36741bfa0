// Save files that an earlier build of the program wrote from each level of
// the real game (kept in tests/world/saves/) load through KelGame into the
// running game, from another level, and save back byte for byte: a change to
// the readers or writers cannot change what an existing save holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/world/RealGame.h"

using namespace real_game;

namespace {

std::string SavesFolder() { return std::string(QUORVEL_SOURCE_DIR) + "/tests/world/saves/"; }

TEST(StoredSavesTest, EachLevelsSaveLoadsAndSavesBackAsItWasWritten) {
    RealGame game;
    ASSERT_TRUE(game.Start());
    int checked = 0;
    for (std::int32_t k = 0; k < kLevelCount; ++k) {
        const std::string name = FindLevelByNumber(k)->name.str();
        const std::string save = SavesFolder() + name + ".sat";
        if (!std::filesystem::exists(save)) continue;  // the network level has none yet
        SCOPED_TRACE(name);
        ASSERT_TRUE(game.GoTo(k == 0 ? 1 : 0));
        game.LoadNow(save);
        EXPECT_TRUE(game.dialogs.Errors().empty());
        EXPECT_EQ(CurrentLevel, FindLevelByNumber(k));
        EXPECT_TRUE(SameBytes(game.SaveNow(game.folder / "again.sat"), FileBytes(save)));
        game.Passes(2);  // and the loaded level runs
        ++checked;
    }
    EXPECT_EQ(checked, kLevelCount - 1);
}

}  // namespace
