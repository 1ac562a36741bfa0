/*
 * Connects the input layer to the running game: state queries read TheGame, recorded frames go
 * into and come out of CurrentLevel's recording, and the viewport comes from the sprite world.
 * TheGame and CurrentLevel are looked up on each call, so one host object serves whichever level
 * is current. While either is null, the calls that need it store nothing or answer with a default.
 */
#include "engine/world/LevelInputHost.h"

#include <algorithm>

#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/SpriteWorld.h"

namespace {
// The recording arrays grow by 10 elements at a time.
template <class V>
void GrowForOneMore(V& v) {
    // The reserve comes before the push, so a full array of capacity 20 goes to 30 instead of by
    // the library's own growth factor.
    if (v.size() == v.capacity()) v.reserve(v.capacity() + 10);
}
}  // namespace

bool LevelInputHost::IsRecording() const { return TheGame && TheGame->recording; }
bool LevelInputHost::IsReplaying() const { return TheGame && TheGame->replaying; }
std::uint32_t LevelInputHost::ReplayAbortKey() const { return TheGame ? TheGame->replayAbortKey : 62; }

void LevelInputHost::RecordMouseFrame(const RecordedMouse& frame) {
    if (!CurrentLevel) return;
    InputRecording& r = CurrentLevel->recording;
    GrowForOneMore(r.mouseFlags);
    GrowForOneMore(r.mouseMoves);
    r.mouseFlags.push_back(frame.flags);
    MouseMoveRecord move;
    move.x = frame.x;
    move.y = frame.y;
    move.wheel = frame.wheel;
    r.mouseMoves.push_back(move);
}

void LevelInputHost::RecordKeyFrame(const std::vector<std::uint8_t>& heldKeys) {
    if (!CurrentLevel) return;
    auto& keys = CurrentLevel->recording.keys;
    GrowForOneMore(keys);
    keys.push_back(heldKeys);
}

std::uint32_t LevelInputHost::MouseFrameCount() const {
    if (!CurrentLevel) return 0;
    const InputRecording& r = CurrentLevel->recording;
    // A frame needs an entry in both arrays, so 5 flags and 4 moves count as 4 frames.
    return static_cast<std::uint32_t>(std::min(r.mouseFlags.size(), r.mouseMoves.size()));
}

std::uint32_t LevelInputHost::KeyFrameCount() const {
    return CurrentLevel ? static_cast<std::uint32_t>(CurrentLevel->recording.keys.size()) : 0;
}

RecordedMouse LevelInputHost::MouseFrame(std::uint32_t i) const {
    RecordedMouse out;
    // The count is 0 without a level, so this test also guards the CurrentLevel access below.
    if (i >= MouseFrameCount()) return out;
    const InputRecording& r = CurrentLevel->recording;
    out.flags = r.mouseFlags[i];
    out.x = r.mouseMoves[i].x;
    out.y = r.mouseMoves[i].y;
    out.wheel = r.mouseMoves[i].wheel;
    return out;
}

std::vector<std::uint8_t> LevelInputHost::KeyFrame(std::uint32_t i) const {
    if (i >= KeyFrameCount()) return {};
    return CurrentLevel->recording.keys[i];
}

float LevelInputHost::ViewportX() const { return GetSpriteWorld().ViewportX(); }
float LevelInputHost::ViewportY() const { return GetSpriteWorld().ViewportY(); }

void LevelInputHost::RestoreReplayFrameRate() {
    if (TheGame && CurrentLevel && TheGame->replayFrameRate) CurrentLevel->SetFrameRate(TheGame->replayFrameRate);
}

void LevelInputHost::ClearReplaying() {
    if (TheGame) TheGame->replaying = 0;
}

void LevelInputHost::SetLoadRequest(const String& path) {
    if (TheGame) TheGame->SetLoadRequest(path.c_str());
}

namespace {
LevelInputHost levelHost;
// The comma expression registers the host while this constant is initialised; levelHost is defined
// above it and so is constructed first.
[[maybe_unused]] const bool kRegistered = (SetDefaultInputHost(&levelHost), true);
}  // namespace
