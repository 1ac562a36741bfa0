#pragma once
// The input host over the game object and the current level: recording and
// replay state from KelGame, the current level's recording, its viewport, and
// the steps that end a replay. Registered as the input devices' default host.
#include "engine/frame/input/InputHost.h"

class LevelInputHost final : public InputHost {
public:
    bool IsRecording() const override;
    bool IsReplaying() const override;
    std::uint32_t ReplayAbortKey() const override;
    void RecordMouseFrame(const RecordedMouse& frame) override;
    void RecordKeyFrame(const std::vector<std::uint8_t>& heldKeys) override;
    std::uint32_t MouseFrameCount() const override;
    std::uint32_t KeyFrameCount() const override;
    RecordedMouse MouseFrame(std::uint32_t i) const override;
    std::vector<std::uint8_t> KeyFrame(std::uint32_t i) const override;
    float ViewportX() const override;
    float ViewportY() const override;
    void RestoreReplayFrameRate() override;
    void ClearReplaying() override;
    void SetLoadRequest(const String& path) override;
};
