#pragma once
// A game-object stand-in for the input devices' tests: it says whether input
// is recorded or replayed, holds the level's recording and notes the steps
// that end a replay.
#include <string>

#include "engine/frame/InputHost.h"
#include "engine/frame/InputRecording.h"

class FakeInputHost : public InputHost {
public:
    FakeInputHost() { SetInputHost(this); }
    ~FakeInputHost() override { SetInputHost(nullptr); }

    bool IsRecording() const override { return recording; }
    bool IsReplaying() const override { return replaying; }
    InputRecording* CurrentRecording() override { return hasLevel ? &recordingData : nullptr; }
    float ViewportX() const override { return viewportX; }
    float ViewportY() const override { return viewportY; }
    void RestoreReplayFrameRate() override { ++frameRateRestores; }
    void ClearReplaying() override { replaying = false; }
    void SetLoadRequest(const String& path) override { loadRequests.push_back(path.str()); }

    bool recording = false;
    bool replaying = false;
    bool hasLevel = true;
    float viewportX = 0, viewportY = 0;
    InputRecording recordingData;
    int frameRateRestores = 0;
    std::vector<std::string> loadRequests;
};
