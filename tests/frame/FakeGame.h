/*
 * Records what a run of the application asks of its game and audio services, as lines in one
 * shared log that a test compares with the order it expects. SetUp installs the headless device,
 * fake clock, audio fake and game factory in the engine's globals, and TearDown takes them out
 * again. In between, the game goes from request to selection to start, and RunFrame counts, calls
 * the hook, paints and asks to quit at the limit. The settings are static, so a test can set them
 * before the game exists, and SetUp has to reset them.
 */
#pragma once
// A recording stand-in for KelGame and its levels, and the fixture that runs
// the application on the headless backend with a fake clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/FunctionTypes.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/FrameTimer.h"
#include "engine/platform/Clock.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "support/TempDir.h"

inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}
inline void Log(const std::string& s) { CallLog().push_back(s); }

class RecordingAudio : public AudioServices {
public:
    bool probe = true;
    bool ProbeDevice() override { return probe; }
    // The argument is true for resuming, so this one call logs both directions.
    bool PauseAllSounds(bool resume) override {
        Log(resume ? "ResumeSounds" : "PauseSounds");
        return true;
    }
};

class FakeGame : public ApplicationGame {
public:
    // Set before a run: frames to run before the game asks to quit, and a hook per frame.
    static inline int framesBeforeQuit = 3;
    // Gets the frame number, counted from 1, before the frame is painted: a hook that sets
    // Inactive suppresses that same frame's picture.
    static inline std::function<void(int)> onFrame;
    // Levels the next starts request in turn (-1: none).
    static inline std::vector<int> requestsOnStart;
    static inline bool logFrames = true;
    static inline std::function<void(int)> onStart;

    FakeGame() { Log("KelGame"); }
    ~FakeGame() override { Log("~KelGame"); }

    void SelectFirstLevel() override { Log("SelectFirstLevel"); }
    bool IsLevelChangePending() const override { return pending_; }
    void UnloadCurrentLevel() override { Log("OnUnload " + std::to_string(current_)); }
    void StopRecording() override { Log("StopRecording"); }
    void ClearCurrentLevel() override { Log("ClearContents"); }
    // Drops the flag but keeps requested_, which SelectRequestedLevel still has to read.
    void ClearLevelChangePending() override {
        Log("ClearPending");
        pending_ = false;
    }
    void UpdateLevelHistory() override { Log("History"); }
    bool SelectRequestedLevel() override {
        current_ = requested_;
        Log("Select " + std::to_string(current_));
        return true;
    }
    void SetCursorVisible(bool v) override { Log(std::string("Cursor ") + (v ? "1" : "0")); }
    // Takes one entry of requestsOnStart per start. With {2, -1} the first start makes level 2
    // pending and the second requests nothing. A request made here must come after
    // ClearLevelChangePending, or it would be wiped with the old one.
    void StartCurrentLevel() override {
        Log("Start " + std::to_string(current_));
        if (onStart) onStart(current_);
        if (!requestsOnStart.empty()) {
            const int next = requestsOnStart.front();
            requestsOnStart.erase(requestsOnStart.begin());
            if (next >= 0) RequestLevel(next);
        }
    }
    bool IsNetworkLevel() const override { return false; }
    void RegisterTextsWithMaps() override { Log("Texts"); }
    void BeginFrameTime() override { timer_.BeginFrameTime(); }
    void RunFrame() override {
        ++frames_;
        if (logFrames) Log("Frame " + std::to_string(frames_));
        if (onFrame) onFrame(frames_);
        if (BackSurface && !Inactive) {
            // The colour carries the frame number, 0x000081 for frame 1 and 0x000083 for frame 3,
            // so a picture can be matched to its frame.
            BackSurface->Fill(0x000080u + frames_);
            PresentFrame();
        }
        // The comparison is >=, so a hook may lower the limit below the current count and still
        // end the run. A limit of 0 still runs one frame.
        if (frames_ >= framesBeforeQuit) RequestApplicationQuit();
    }
    void EndFrameTime() override { timer_.EndFrameTime(); }
    void LimitFrameRate() override { timer_.LimitFrameRate(); }
    bool HasCurrentLevel() const override { return true; }
    void ReleaseMapBitmaps() override { ++mapReleases; }
    void AcquireMapBitmaps() override { ++mapAcquires; }
    void GetViewportPosition(float* x, float* y) const override {
        *x = viewX;
        *y = viewY;
    }
    void JoinWorkerThreads() override { Log("JoinWorkerThreads"); }
    void ClearLevels() override { Log("ClearLevels"); }
    void FreeDefinitionTables() override { Log("FreeDefinitionTables"); }

    // A second request before the selection replaces the first.
    void RequestLevel(int index) {
        requested_ = index;
        pending_ = true;
    }

    // Counted and not logged, so map releases and acquires don't show in the call order.
    int mapReleases = 0;
    int mapAcquires = 0;
    float viewX = 0, viewY = 0;

private:
    // A new game starts with level 0 already pending, before any request.
    bool pending_ = true;
    int requested_ = 0;
    int current_ = 0;
    int frames_ = 0;
    FrameTimer timer_;
};

inline std::unique_ptr<ApplicationGame> MakeFakeGame() { return std::make_unique<FakeGame>(); }

// Runs each test on a fresh headless device, a fake clock, its own lock folder
// and a small display (64 x 48 x 32 in a window unless a test changes it).
class ApplicationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUORVEL_LOCK_DIR", dir.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::unsetenv("QUORVEL_FRAMES");
        ::unsetenv("QUORVEL_PNG");
        ::unsetenv("QUORVEL_WINDOWED");
        // The platform takes ownership; the raw pointer in video is good only until TearDown
        // replaces the device.
        auto v = std::make_unique<platform::HeadlessVideo>();
        video = v.get();
        platform::SetVideoDevice(std::move(v));
        platform::SetClock(&clock);
        audio.probe = true;
        SetAudioServices(&audio);
        // The log outlives a test and still holds what the last TearDown wrote, such as ~KelGame.
        CallLog().clear();
        GameCallbacks = GameCallbackSlots{};
        GameCallbacks.ReadGameHeader = [] {
            Log("ReadGameHeader");
            SetDisplayMode(64, 48, 32);
            Windowed = 1;
        };
        SetApplicationGameFactory(&MakeFakeGame);
        FakeGame::framesBeforeQuit = 3;
        FakeGame::onFrame = nullptr;
        FakeGame::requestsOnStart.clear();
        FakeGame::logFrames = true;
        FakeGame::onStart = nullptr;
        Windowed = 0;
        ScreenSaverMode = 0;
    }
    void TearDown() override {
        // A run that deletes its own game must leave this pointer null, or the game would be
        // deleted twice.
        if (TheApplicationGame) {
            delete TheApplicationGame;
            TheApplicationGame = nullptr;
        }
        ShutdownGraphics();
        InstanceMutex.Release();
        SetApplicationGameFactory(nullptr);
        SetAudioServices(nullptr);
        // The clock and the audio fake are members of the fixture, so the globals must let go of
        // them before it is destroyed.
        platform::SetClock(nullptr);
        platform::SetVideoDevice(nullptr);
        GameCallbacks = GameCallbackSlots{};
        Windowed = 0;
        ScreenSaverMode = 0;
        Inactive = 0;
        ::unsetenv("QUORVEL_LOCK_DIR");
    }

public:
    // The display up without the main loop, for tests of the display alone.
    void OpenDisplay(std::uint32_t w, std::uint32_t h, bool windowed) {
        // A failed assertion below leaves only this method; the calling test goes on unless it
        // checks for the failure itself.
        SetDisplayMode(w, h, 32);
        Windowed = windowed ? 1 : 0;
        ASSERT_TRUE(video->CreateMainWindow("Kel", static_cast<int>(w), static_cast<int>(h), windowed));
        ASSERT_TRUE(InitGraphics());
    }

    TempDir dir;
    platform::HeadlessVideo* video = nullptr;
    platform::FakeClock clock;
    RecordingAudio audio;
};
