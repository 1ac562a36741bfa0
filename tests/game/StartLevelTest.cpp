// QUORVEL_LEVEL=<level name>: the real game started headless goes to that
// level at its first switch instead of the opening one, and a name that no
// level has ends the start-up with a message that names the switch and the
// levels there are, leaving nothing behind (a start-up after it runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/platform/Clock.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/ScreenEffects.h"
#include "support/BuiltContent.h"
#include "support/TempDir.h"

namespace {

class StartLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUORVEL_LOCK_DIR", lockDir.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::unsetenv("QUORVEL_WINDOWED");
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        platform::SetClock(&clock);
        resources = RegisterBuiltContent();
        savedSlots = GameCallbacks;
        GameCallbacks = GameCallbackSlots{};
        InstallGameCallbacks(GameCallbacks);
    }
    void TearDown() override {
        if (started) ShutdownApplication();
        ::unsetenv("QUORVEL_LEVEL");
        GameCallbacks = savedSlots;
        UnregisterBuiltContent(resources);
        platform::SetClock(nullptr);
        platform::SetVideoDevice(nullptr);
        ::unsetenv("QUORVEL_LOCK_DIR");
    }
    // The main loop's passes until no switch is pending and no effect runs.
    void Settle() {
        ApplicationGame& game = *TheApplicationGame;
        bool first = true;
        for (int pass = 0; pass < 200 && (game.IsLevelChangePending() || AnyScreenEffectRunning()); ++pass) {
            if (game.IsLevelChangePending() && !AnyScreenEffectRunning()) {
                SwitchApplicationLevel(first);
                first = false;
            }
            game.BeginFrameTime();
            game.RunFrame();
            game.EndFrameTime();
            game.LimitFrameRate();
        }
    }

    TempDir lockDir;
    platform::FakeClock clock;
    GameCallbackSlots savedSlots;
    std::vector<const BuiltResource*> resources;
    bool started = false;
};

TEST_F(StartLevelTest, TheNamedLevelIsTheFirstOneShown) {
    for (const char* name : {"Main_Game", "halloffameinfo", "Opening"}) {
        SCOPED_TRACE(name);
        ::setenv("QUORVEL_LEVEL", name, 1);
        int exitCode = -1;
        ASSERT_TRUE(StartApplication({}, &exitCode));
        started = true;
        EXPECT_TRUE(TheApplicationGame->IsLevelChangePending());
        Settle();
        ASSERT_NE(CurrentLevel, nullptr);
        EXPECT_EQ(CurrentLevel->name.str(), name);
        const GameNode* level = FindLevelByName(name);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(TheGame->GetHistory(), (std::vector<std::int32_t>{static_cast<std::int32_t>(level->number - 1)}));
        EXPECT_FALSE(CurrentLevel->maps.IsEmpty()) << "the level's own scene was read";
        ShutdownApplication();
        started = false;
    }
}

TEST_F(StartLevelTest, AnUnknownNameIsRefusedWithTheSwitchAndTheLevels) {
    for (const char* name : {"Main_game", "Nowhere"}) {
        SCOPED_TRACE(name);
        ::setenv("QUORVEL_LEVEL", name, 1);
        int exitCode = -1;
        testing::internal::CaptureStderr();
        const bool ok = StartApplication({}, &exitCode);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(ok);
        EXPECT_EQ(exitCode, 2);
        EXPECT_NE(said.find("QUORVEL_LEVEL=" + std::string(name)), std::string::npos) << said;
        EXPECT_NE(said.find("Opening, Menu, Main_Game"), std::string::npos) << said;
        EXPECT_EQ(TheApplicationGame, nullptr);
        EXPECT_FALSE(platform::Video().HasMainWindow());
    }
    // Nothing was left held: the program starts again, at the opening level.
    ::unsetenv("QUORVEL_LEVEL");
    int exitCode = -1;
    ASSERT_TRUE(StartApplication({}, &exitCode));
    started = true;
    Settle();
    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(CurrentLevel->name.str(), "Opening");
}

}  // namespace
