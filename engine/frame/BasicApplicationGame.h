#pragma once
// The game object the program runs when no level code registered its own:
// one empty level at 60 frames per second that shows a black screen with the
// program's name, quits on Esc and switches between window and full screen
// on F12.
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/FrameTimer.h"

class BasicApplicationGame : public ApplicationGame {
public:
    void SelectFirstLevel() override {}
    bool IsLevelChangePending() const override { return changePending_; }
    void UnloadCurrentLevel() override {}
    void StopRecording() override {}
    void ClearCurrentLevel() override {}
    void ClearLevelChangePending() override { changePending_ = false; }
    void UpdateLevelHistory() override {}
    bool SelectRequestedLevel() override { return true; }
    void SetCursorVisible(bool) override {}
    void StartCurrentLevel() override {}
    bool IsNetworkLevel() const override { return false; }
    void RegisterTextsWithMaps() override {}
    void BeginFrameTime() override { timer_.BeginFrameTime(); }
    void RunFrame() override;
    void EndFrameTime() override { timer_.EndFrameTime(); }
    void LimitFrameRate() override { timer_.LimitFrameRate(); }
    bool HasCurrentLevel() const override { return true; }

    std::uint64_t FramesRun() const { return frames_; }

private:
    bool changePending_ = true;
    FrameTimer timer_;
    std::uint64_t frames_ = 0;
};
