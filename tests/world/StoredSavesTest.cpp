// Save files the program wrote from each level of the real game (kept in
// tests/world/saves/) load through KelGame into a running game as they did
// when they were written: each is loaded from another level with the game
// paused, and saved again straight away, and the new file must equal the
// one kept beside it. So a change to the readers cannot change what an
// existing save holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/frame/display/WindowState.h"
#include "engine/platform/KeyCodes.h"
#include "tests/world/RealGame.h"

using namespace real_game;

namespace {

std::string SavesFolder() { return std::string(QUORVEL_SOURCE_DIR) + "/tests/world/saves/"; }

TEST(StoredSavesTest, EachLevelsSaveLoadsAsItDidWhenWritten) {
    RealGame game;
    ASSERT_TRUE(game.Start());
    int checked = 0;
    for (std::int32_t k = 0; k < kLevelCount; ++k) {
        const std::string name = FindLevelByNumber(k)->name.str();
        const std::string save = SavesFolder() + name + ".sat";
        if (!std::filesystem::exists(save)) continue;  // the network level has none yet
        SCOPED_TRACE(name);
        ASSERT_TRUE(game.GoTo(k == 0 ? 1 : 0));
        game.Tap(platform::keys::F10);  // paused: the frames change nothing
        ASSERT_TRUE(Inactive);
        game.LoadFrom(save);
        EXPECT_TRUE(game.dialogs.Errors().empty());
        EXPECT_EQ(CurrentLevel, FindLevelByNumber(k));
        EXPECT_EQ(game.SaveTo(game.folder / "again.sat"), FileBytes(SavesFolder() + name + ".reloaded.sat"));
        game.Tap(platform::keys::F10);
        ++checked;
    }
    EXPECT_EQ(checked, kLevelCount - 1);
}

}  // namespace
