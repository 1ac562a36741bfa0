// Recording and replay through KelGame on the real game's levels, driven by
// the hot keys and the system devices as a player drives them.
#include <gtest/gtest.h>

#include "engine/platform/KeyCodes.h"
#include "tests/world/RealGame.h"

using namespace real_game;
namespace keys = platform::keys;

namespace {

class GameReplayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Start()); }
    // F1, some frames of play with the mouse and the keyboard, F2.
    void RecordPlay() {
        game.Tap(keys::F1);
        ASSERT_TRUE(TheGame->recording);
        auto& input = platform::SystemInput();
        for (int f = 0; f < 40; ++f) {
            input.PushMouseMotion(f % 7 - 2, (f * 3) % 5 - 1);
            // Several moves in one frame, one of them past the window's edge.
            if (f % 9 == 5) {
                input.PushMouseMotion(-5000, 0);
                input.PushMouseMotion(30, 7);
            }
            if (f % 10 == 3) input.PushButton(0, true);
            if (f % 10 == 4) input.PushButton(0, false);
            if (f == 20) input.PushKey(keys::Space, true);
            if (f == 22) input.PushKey(keys::Space, false);
            game.Pass();
        }
        game.Tap(keys::F2);
        ASSERT_FALSE(TheGame->recording);
    }
    RealGame game;
};

TEST_F(GameReplayTest, AReplayReachesTheStateItsRecordingReached) {
    for (const std::int32_t level : {1, 2}) {  // the menu and the main game
        ASSERT_TRUE(game.GoTo(level));
        SCOPED_TRACE(CurrentLevel->name.str());
        game.Passes(5);
        RecordPlay();
        game.Pass();
        const std::uint64_t recorded = TheGame->RecordingEndHash();
        ASSERT_NE(recorded, 0u);
        game.Passes(10);  // the state moves on before the replay starts
        game.Tap(keys::F3);
        ASSERT_TRUE(TheGame->replaying);
        for (int pass = 0; pass < 200 && (TheGame->replaying || TheGame->loadPending); ++pass) game.Pass();
        ASSERT_FALSE(TheGame->replaying);
        EXPECT_EQ(TheGame->ReplayEndHash(), recorded);
        EXPECT_NE(TheGame->StateHash(), recorded) << "back at the state the replay started from";
        EXPECT_TRUE(game.dialogs.Errors().empty());
    }
}

}  // namespace
