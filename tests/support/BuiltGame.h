#pragma once
// The real game started headless as the program starts it, over everything
// the content build made (game file, scenes, bitmaps and sounds, registered
// as the executable embeds them), on a fake clock and with the
// single-instance lock in a folder of its own; the main loop's passes run one
// at a time, so a test can look at the game between them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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
#include "support/BuiltContent.h"
#include "support/ProgramServices.h"
#include "support/SavedAssetFolders.h"
#include "support/TempDir.h"

class BuiltGame {
public:
    BuiltGame() {
        ::setenv("QUORVEL_LOCK_DIR", lockDir_.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::unsetenv("QUORVEL_WINDOWED");
        auto v = std::make_unique<platform::HeadlessVideo>();
        video = v.get();
        platform::SetVideoDevice(std::move(v));
        platform::SetClock(&clock_);
        resources_ = RegisterBuiltContent();
        savedSlots_ = GameCallbacks;
        GameCallbacks = GameCallbackSlots{};
        // As the program's entry does before it runs the engine.
        InstallGameCallbacks(GameCallbacks);
    }
    ~BuiltGame() {
        if (started_) ShutdownApplication();
        GameCallbacks = savedSlots_;
        UnregisterBuiltContent(resources_);
        platform::SetClock(nullptr);
        platform::SetVideoDevice(nullptr);
        ::unsetenv("QUORVEL_LOCK_DIR");
    }
    BuiltGame(const BuiltGame&) = delete;
    BuiltGame& operator=(const BuiltGame&) = delete;

    // The engine's start-up with the game's own callbacks; the opening is
    // then pending.
    ::testing::AssertionResult Start() {
        if (!GameCallbacks.LoadGameDefinition) return ::testing::AssertionFailure() << "the game registered no callbacks";
        int exitCode = -1;
        started_ = StartApplication({}, &exitCode);
        if (!started_) return ::testing::AssertionFailure() << "start-up ended with " << exitCode;
        return ::testing::AssertionSuccess();
    }

    // One pass of the program's main loop: the pending switches, then a frame.
    void RunPass() { RunMainLoopPass(); }

    // Passes until the level of that index is current (its switch done).
    ::testing::AssertionResult RunUntilCurrent(std::int32_t index) {
        for (int pass = 0; pass < kMaxPassesPerLevel; ++pass) {
            RunPass();
            if (!TheApplicationGame->IsLevelChangePending() && CurrentLevel == FindLevelByNumber(index))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "level " << index << " never became current";
    }

    // Passes until the level of that index is current and its fade-in is over.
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

    platform::HeadlessVideo* video = nullptr;

private:
    // A fade-out and a fade-in take 50 frames each; far more means a level
    // never lets its effect end.
    static constexpr int kMaxPassesPerLevel = 400;

    TempDir lockDir_;
    platform::FakeClock clock_;
    ProgramServices services_;
    GameCallbackSlots savedSlots_;
    std::vector<const BuiltResource*> resources_;
    // The start-up replaces them; they go back afterwards.
    SavedAssetFolders folders_;
    bool started_ = false;
};
