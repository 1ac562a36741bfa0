/*
 * Supplies the neutral answers used when no game is attached, and picks the host that the input
 * devices talk to.
 */
#include "engine/frame/input/InputHost.h"

bool InputHost::IsRecording() const { return false; }
bool InputHost::IsReplaying() const { return false; }
std::uint32_t InputHost::ReplayAbortKey() const { return 62; }

void InputHost::RecordMouseFrame(const RecordedMouse&) {}
void InputHost::RecordKeyFrame(const std::vector<std::uint8_t>&) {}
// With a count of 0, a keyboard replay ends at its first poll and never asks for a frame.
std::uint32_t InputHost::MouseFrameCount() const { return 0; }
std::uint32_t InputHost::KeyFrameCount() const { return 0; }
RecordedMouse InputHost::MouseFrame(std::uint32_t) const { return {}; }
std::vector<std::uint8_t> InputHost::KeyFrame(std::uint32_t) const { return {}; }

float InputHost::ViewportX() const { return 0.0f; }
float InputHost::ViewportY() const { return 0.0f; }

void InputHost::RestoreReplayFrameRate() {}
void InputHost::ClearReplaying() {}
void InputHost::SetLoadRequest(const String&) {}

namespace {
InputHost baseHost;
InputHost* defaultHost = nullptr;
InputHost* installed = nullptr;
}  // namespace

// An installed host wins over the default one, and baseHost is the last resort, so there is a
// valid reference even before anything is registered.
InputHost& GetInputHost() {
    if (installed) return *installed;
    return defaultHost ? *defaultHost : baseHost;
}
void SetInputHost(InputHost* host) { installed = host; }
void SetDefaultInputHost(InputHost* host) { defaultHost = host; }
