#pragma once
// What the mouse and the keyboard need of the game object, the current level
// and its viewport: whether input is recorded or replayed, where the current
// level keeps its recording, the viewport's position, and the steps that end
// a replay. The game object installs its implementation; without one the
// devices run live and record nothing.
#include <cstdint>

#include "engine/core/String.h"

class InputRecording;

class InputHost {
public:
    virtual ~InputHost() = default;
    virtual bool IsRecording() const { return false; }
    virtual bool IsReplaying() const { return false; }
    // Key code that ends a replay (F4).
    virtual std::uint32_t ReplayAbortKey() const { return 62; }
    // The current level's recording, or null without a level.
    virtual InputRecording* CurrentRecording() { return nullptr; }
    // The current level's viewport position (by default the sprites' view of it).
    virtual float ViewportX() const;
    virtual float ViewportY() const;
    // The end of a replay: the level's frame rate goes back to the rate kept
    // when the replay started; the replaying state is cleared; a load of the
    // saved state is requested for the next frame.
    virtual void RestoreReplayFrameRate() {}
    virtual void ClearReplaying() {}
    virtual void SetLoadRequest(const String& path) { (void)path; }
};

// The installed host, or a default one. Not owned; nullptr restores the default.
InputHost& GetInputHost();
void SetInputHost(InputHost* host);
