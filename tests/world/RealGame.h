#pragma once
// The real game for the save, load and replay tests: everything the content
// build made registered as the executable embeds it, the game's callbacks
// installed as the program's entry installs them, the program's start-up,
// and the main loop's passes on a fake clock, in a window (no fades). Keys
// go in through the system keyboard, so the frame's hot keys see them; the
// file dialogs answer from a script and every error box is kept. The
// start-up folder, where the temporary saves go, is a folder of the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/frame/LevelApplicationGame.h"
#include "engine/platform/BufferedInput.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/headless/ScriptedFileDialogs.h"
#include "engine/world/EngineTextWorld.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/frame/display/WindowState.h"
#include "engine/world/ScreenEffects.h"
#include "game/GameVariables.h"
#include "support/BuiltContent.h"
#include "support/TempDir.h"

namespace real_game {

constexpr std::int32_t kLevelCount = 23;

inline std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Two files alike, or where they first differ.
inline ::testing::AssertionResult SameBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a == b) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    auto show = [&](const std::vector<unsigned char>& v) {
        std::string out;
        for (std::size_t i = at; i < v.size() && i < at + 16; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x ", v[i]);
            out += hex;
        }
        return out;
    };
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << at << ": " << show(a) << "| " << show(b);
}

class RealGame {
public:
    struct Options {
        // Full screen as the game file asks, with its fades (a window has none).
        bool fullScreen = false;
    };
    RealGame() : RealGame(Options{}) {}
    explicit RealGame(Options options) {
        ::setenv("QUORVEL_LOCK_DIR", lockDir_.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::setenv("QUORVEL_WINDOWED", options.fullScreen ? "0" : "1", 1);
        platform::SetFileDialogs(&dialogs);
        auto video = std::make_unique<platform::HeadlessVideo>();
        video_ = video.get();
        platform::SetVideoDevice(std::move(video));
        platform::SetClock(&clock_);
        builtContent_ = RegisterBuiltContent();
        SetInitialGameVariables();
        savedStartup_ = StartupDirectory;
        StartupDirectory = folder.path().c_str();
        savedSlots_ = GameCallbacks;
        savedFactory_ = GetApplicationGameFactory();
        // The program's own game object and texts' world, whatever a test
        // before installed.
        InstallLevelApplicationGame();
        savedTexts_ = &GetTextWorld();
        SetTextWorld(&TheEngineTextWorld());
        GameCallbacks = GameCallbackSlots{};
        InstallGameCallbacks(GameCallbacks);
    }
    ~RealGame() {
        if (started_) ShutdownApplication();
        GameCallbacks = savedSlots_;
        SetApplicationGameFactory(savedFactory_);
        SetTextWorld(savedTexts_);
        StartupDirectory = savedStartup_;
        UnregisterBuiltContent(builtContent_);
        platform::SetClock(nullptr);
        platform::SetVideoDevice(nullptr);
        platform::SetFileDialogs(nullptr);
        ::unsetenv("QUORVEL_LOCK_DIR");
        ::unsetenv("QUORVEL_WINDOWED");
        SetInitialGameVariables();
    }
    RealGame(const RealGame&) = delete;
    RealGame& operator=(const RealGame&) = delete;

    ::testing::AssertionResult Start() {
        int exitCode = -1;
        if (!GameCallbacks.LoadGameDefinition) return ::testing::AssertionFailure() << "no game callbacks";
        if (!StartApplication({}, &exitCode)) return ::testing::AssertionFailure() << "start-up ended " << exitCode;
        started_ = true;
        return ::testing::AssertionSuccess();
    }

    // One pass of the program's main loop: the due level switches, then a frame.
    void Pass() { RunMainLoopPass(); }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }

    // Asks for the level by index as the game does and runs until it is
    // current with no screen effect running (the network level: current).
    ::testing::AssertionResult GoTo(std::int32_t index) {
        GameNode* level = FindLevelByNumber(index);
        if (!level) return ::testing::AssertionFailure() << "no level " << index;
        if (CurrentLevel != level || TheGame->IsChangePending()) TheGame->RequestLevelChange(index);
        for (int pass = 0; pass < 400; ++pass) {
            Pass();
            // The network level, without a session, only waits for its players.
            if (!TheApplicationGame->IsLevelChangePending() && CurrentLevel == level &&
                (level->networkLevel || !AnyScreenEffectRunning()))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "level " << level->name.c_str() << " never shown";
    }

    // Asks for the level by index and runs until it is current, fading in or not.
    ::testing::AssertionResult SwitchTo(std::int32_t index) {
        GameNode* level = FindLevelByNumber(index);
        if (!level) return ::testing::AssertionFailure() << "no level " << index;
        TheGame->RequestLevelChange(index);
        for (int pass = 0; pass < 400; ++pass) {
            Pass();
            if (!TheApplicationGame->IsLevelChangePending() && CurrentLevel == level) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "level " << level->name.c_str() << " never current";
    }

    // A hot key: down in one frame, up in the next.
    void Tap(std::uint32_t key) {
        platform::SystemInput().PushKey(key, true);
        Pass();
        platform::SystemInput().PushKey(key, false);
        Pass();
    }

    // The state files of the replay machinery, as KelGame carries them out at
    // the start of the next frame.
    std::vector<unsigned char> SaveTo(const std::string& path) {
        TheGame->SetSaveRequest(path.c_str());
        Pass();
        return FileBytes(path);
    }
    void LoadFrom(const std::string& path) {
        TheGame->SetLoadRequest(path.c_str());
        Pass();
    }

    // The same requests carried out as the frame's first step does, without
    // the rest of a frame after them: for comparing the state right after a
    // load (or a refused load) with the state saved before it.
    std::vector<unsigned char> SaveNow(const std::string& path) {
        TheGame->SetSaveRequest(path.c_str());
        TheGame->RunPendingRequests();
        return FileBytes(path);
    }
    void LoadNow(const std::string& path) {
        TheGame->SetLoadRequest(path.c_str());
        TheGame->RunPendingRequests();
    }

    platform::HeadlessVideo& Video() { return *video_; }
    platform::FakeClock& Clock() { return clock_; }

    TempDir folder;
    platform::ScriptedFileDialogs dialogs;

private:
    TempDir lockDir_;
    platform::FakeClock clock_;
    platform::HeadlessVideo* video_ = nullptr;
    GameCallbackSlots savedSlots_{};
    ApplicationGameFactory savedFactory_ = nullptr;
    TextWorld* savedTexts_ = nullptr;
    String savedStartup_;
    bool started_ = false;
    std::vector<const BuiltResource*> builtContent_;
};

}  // namespace real_game
