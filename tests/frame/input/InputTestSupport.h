/*
 * Registers itself as the input host for as long as it lives and keeps everything in public
 * fields, which tests set before a poll and read after it. Recording appends to the same lists
 * that a replay reads by index, so a test can fill them by hand or let the polls do it.
 */
#pragma once
// A game-object stand-in for the input devices' tests: it says whether input
// is recorded or replayed, holds the level's recording and notes the steps
// that end a replay.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/frame/input/InputHost.h"

class FakeInputHost : public InputHost {
public:
    // There is one global host: a second instance would take the place of the first, and
    // destroying either leaves none.
    FakeInputHost() { SetInputHost(this); }
    ~FakeInputHost() override { SetInputHost(nullptr); }

    bool IsRecording() const override { return recording; }
    bool IsReplaying() const override { return replaying; }
    std::uint32_t ReplayAbortKey() const override { return 62; }
    void RecordMouseFrame(const RecordedMouse& f) override {
        if (hasLevel) mouseFrames.push_back(f);
    }
    void RecordKeyFrame(const std::vector<std::uint8_t>& k) override {
        if (hasLevel) keyFrames.push_back(k);
    }
    // Without a level the count is zero even if frames are stored, so a replay finds nothing to
    // play.
    std::uint32_t MouseFrameCount() const override { return hasLevel ? static_cast<std::uint32_t>(mouseFrames.size()) : 0; }
    std::uint32_t KeyFrameCount() const override { return hasLevel ? static_cast<std::uint32_t>(keyFrames.size()) : 0; }
    // An index past the end throws instead of returning a made-up frame.
    RecordedMouse MouseFrame(std::uint32_t i) const override { return mouseFrames.at(i); }
    std::vector<std::uint8_t> KeyFrame(std::uint32_t i) const override { return keyFrames.at(i); }
    float ViewportX() const override { return viewportX; }
    float ViewportY() const override { return viewportY; }
    void RestoreReplayFrameRate() override { ++frameRateRestores; }
    void ClearReplaying() override { replaying = false; }
    // The path is only noted, so a test can count the requests and compare their text.
    void SetLoadRequest(const String& path) override { loadRequests.push_back(path.str()); }

    bool recording = false;
    bool replaying = false;
    bool hasLevel = true;
    float viewportX = 0, viewportY = 0;
    std::vector<RecordedMouse> mouseFrames;
    std::vector<std::vector<std::uint8_t>> keyFrames;
    int frameRateRestores = 0;
    std::vector<std::string> loadRequests;
};
