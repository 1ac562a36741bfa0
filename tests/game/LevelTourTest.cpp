// The real game started headless as the program starts it, over everything
// the content build made; each of the 23 levels is requested in turn by
// index and the main loop's switch and frames run until its fade-in is over,
// when the presented picture is kept as that level's golden image (the
// network level, without a session, waits for its players instead).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/world/ScreenEffects.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "game/GameCallbacks.h"
#include "support/BuiltContent.h"
#include "support/Golden.h"
#include "support/TempDir.h"

namespace {

constexpr std::int32_t kLevels = 23;
// A fade-out and a fade-in take 50 frames each; far more means a level never
// lets its effect end.
constexpr int kMaxPassesPerLevel = 400;

// A stretch of the tour: the levels first..last, by index.
struct Leg {
    std::int32_t first, last;
};

class LevelTourTest : public ::testing::TestWithParam<Leg> {
protected:
    void SetUp() override {
        ::setenv("QUORVEL_LOCK_DIR", lockDir.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::unsetenv("QUORVEL_WINDOWED");
        auto v = std::make_unique<platform::HeadlessVideo>();
        video = v.get();
        platform::SetVideoDevice(std::move(v));
        platform::SetClock(&clock);
        resources = RegisterBuiltContent();
        savedSlots = GameCallbacks;
        GameCallbacks = GameCallbackSlots{};
        // As the program's entry does before it runs the engine.
        InstallGameCallbacks(GameCallbacks);
    }
    void TearDown() override {
        if (started) ShutdownApplication();
        GameCallbacks = savedSlots;
        UnregisterBuiltContent(resources);
        platform::SetClock(nullptr);
        platform::SetVideoDevice(nullptr);
        ::unsetenv("QUORVEL_LOCK_DIR");
    }

    // One pass of the main loop: the pending switches, then a frame.
    void RunPass() {
        ApplicationGame& game = *TheApplicationGame;
        for (int chained = 0; chained < 64 && game.IsLevelChangePending() && !AnyScreenEffectRunning(); ++chained) {
            SwitchApplicationLevel(!switched);
            switched = true;
        }
        game.BeginFrameTime();
        game.RunFrame();
        game.EndFrameTime();
        game.LimitFrameRate();
    }

    // Passes until the requested level is current and its fade-in is over.
    ::testing::AssertionResult RunUntilShown(std::int32_t index) {
        for (int pass = 0; pass < kMaxPassesPerLevel; ++pass) {
            RunPass();
            if (!TheApplicationGame->IsLevelChangePending() && !AnyScreenEffectRunning() && CurrentLevel &&
                CurrentLevel == FindLevelByNumber(index))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "level " << index << " still switching or fading after " << kMaxPassesPerLevel
               << " passes (pending " << TheApplicationGame->IsLevelChangePending() << ", effect "
               << AnyScreenEffectRunning() << ", current " << (CurrentLevel ? CurrentLevel->name.c_str() : "none")
               << ")";
    }

    // Passes until the requested level is current (its switch done).
    ::testing::AssertionResult RunUntilCurrent(std::int32_t index) {
        for (int pass = 0; pass < kMaxPassesPerLevel; ++pass) {
            RunPass();
            if (!TheApplicationGame->IsLevelChangePending() && CurrentLevel == FindLevelByNumber(index))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "level " << index << " never became current";
    }

    TempDir lockDir;
    platform::FakeClock clock;
    platform::HeadlessVideo* video = nullptr;
    GameCallbackSlots savedSlots;
    std::vector<std::pair<std::string, std::string>> resources;
    bool started = false;
    bool switched = false;
};

TEST_P(LevelTourTest, EachLevelFadesInAndShowsItsContent) {
    const Leg leg = GetParam();
    // The game's own slots, not the engine's empty level.
    ASSERT_NE(GameCallbacks.LoadGameDefinition, nullptr) << "the game registered no callbacks";
    int exitCode = -1;
    ASSERT_TRUE(StartApplication({}, &exitCode)) << "start-up ended with " << exitCode;
    started = true;
    ASSERT_NE(TheGame, nullptr);
    ASSERT_EQ(LevelList.GetCount(), static_cast<std::uint32_t>(kLevels));
    EXPECT_TRUE(video->HasMainWindow());

    // The opening level is pending from the start-up and comes first; the
    // leg's levels are then asked for in turn.
    std::vector<std::int32_t> order;
    if (leg.first > 0) order.push_back(0);
    for (std::int32_t k = leg.first; k <= leg.last; ++k) order.push_back(k);
    for (const std::int32_t k : order) {
        GameNode* level = FindLevelByNumber(k);
        ASSERT_NE(level, nullptr);
        const std::string name = level->name.str();
        SCOPED_TRACE(name);
        if (k > 0) TheGame->RequestLevelChange(k);
        ASSERT_TRUE(TheApplicationGame->IsLevelChangePending());
        const std::uint64_t presentsBefore = video->PresentCount();
        ASSERT_TRUE(RunUntilCurrent(k));
        // The scene read at the start says whether the level is played over
        // the network.
        if (level->networkLevel) {
            // Without a session its frames wait for the players (each pass
            // gives up the exchange after its timeout) and show nothing, so
            // there is no faded-in picture to keep.
            const std::uint64_t waiting = video->PresentCount();
            for (int pass = 0; pass < 3; ++pass) RunPass();
            EXPECT_EQ(video->PresentCount(), waiting);
            EXPECT_EQ(CurrentLevel, level);
            continue;
        }
        ASSERT_TRUE(RunUntilShown(k));
        if (k < leg.first) continue;
        EXPECT_GT(video->PresentCount(), presentsBefore);
        EXPECT_TRUE(video->MessageBoxes().empty()) << video->MessageBoxes().front().text;
        const platform::Surface* shown = video->LastPresentedImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(MatchesGolden(*shown, "tour/" + name));
    }
}

// All 23 levels in four legs, each from a fresh start-up, so that they can
// run side by side.
INSTANTIATE_TEST_SUITE_P(Legs, LevelTourTest,
                         ::testing::Values(Leg{0, 5}, Leg{6, 11}, Leg{12, 17}, Leg{18, kLevels - 1}),
                         [](const ::testing::TestParamInfo<Leg>& info) {
                             return "Levels" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });

}  // namespace
