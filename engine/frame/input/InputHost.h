#pragma once
// What the mouse and the keyboard need of the game object, the current level
// and its viewport: whether input is recorded or replayed, the current
// level's recording (each device appends and reads its own part of a frame),
// the viewport's position, and the steps that end a replay. This base records
// nothing and sees the viewport at (0, 0); the world registers the host over
// the game object and the current level as the default, and tests install
// their own.
#include <cstdint>
#include <vector>

#include "engine/core/String.h"
#include "engine/frame/input/InputRecording.h"

struct RecordedMouse {
    std::uint8_t flags = 0;
    std::int32_t x = 0;  // the frame's summed movements
    std::int32_t y = 0;
    std::int32_t wheel = 0;
};

class InputHost {
public:
    virtual ~InputHost() = default;
    virtual bool IsRecording() const;
    virtual bool IsReplaying() const;
    // Key code that ends a replay (F4).
    virtual std::uint32_t ReplayAbortKey() const;

    // The current level's recording (nothing without a level).
    virtual void RecordMouseFrame(const RecordedMouse& frame);
    virtual void RecordKeyFrame(const std::vector<std::uint8_t>& heldKeys);
    // Frames each device can replay: the mouse needs both its flags and its move.
    virtual std::uint32_t MouseFrameCount() const;
    virtual std::uint32_t KeyFrameCount() const;
    // Frame i (below the count).
    virtual RecordedMouse MouseFrame(std::uint32_t i) const;
    virtual std::vector<std::uint8_t> KeyFrame(std::uint32_t i) const;

    // The current level's viewport position.
    virtual float ViewportX() const;
    virtual float ViewportY() const;

    // The end of a replay: the level's frame rate goes back to the rate kept
    // when the replay started; the replaying state is cleared; a load of the
    // saved state is requested for the next frame.
    virtual void RestoreReplayFrameRate();
    virtual void ClearReplaying();
    virtual void SetLoadRequest(const String& path);
};

// The installed host, or the default one. Not owned; nullptr restores the default.
InputHost& GetInputHost();
void SetInputHost(InputHost* host);
// The host used while none is installed (the world's, registered at start-up). Not owned.
void SetDefaultInputHost(InputHost* host);
