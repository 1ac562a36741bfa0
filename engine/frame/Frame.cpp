#include "engine/frame/Frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "engine/core/Variable.h"
#include "engine/frame/Application.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/input/EngineInput.h"
#include "engine/frame/input/InputRecords.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/world/ScreenEffects.h"
#include "engine/core/NetworkServices.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Video.h"
#include "engine/world/Alarm.h"
#include "engine/world/CursorWorld.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/KelGame.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "engine/world/AlarmTrigger.h"
#include "engine/world/SpriteCollisionIndex.h"
#include "engine/world/SpriteData.h"
#include "engine/world/WorldLevelHooks.h"

namespace {

// This frame's input lists, as the polls leave them.
MouseEvent mouseEvents[kFrameEventCapacity];
KeyEvent keyEvents[kFrameEventCapacity];
std::uint32_t mouseEventCount = 0;
std::uint32_t keyEventCount = 0;

// Sprites whose priority changed, re-sorted at the end of the frame's updates.
std::vector<std::pair<Sprite*, std::uint32_t>>& ResortQueue() {
    static auto* queue = [] {
        auto* q = new std::vector<std::pair<Sprite*, std::uint32_t>>();
        q->reserve(64);
        return q;
    }();
    return *queue;
}

// The display-list walk in progress: sprites that go away during a visit
// (the frame's own removal, or anyone else's) are let go of here, so the walk
// goes on from a sprite that still exists.
struct Walk {
    Sprite* current = nullptr;
    bool currentGone = false;
    Sprite* next = nullptr;
    bool nextGone = false;
    Sprite* previous = nullptr;
    bool previousGone = false;
} walk;

struct FpsState {
    bool started = false;
    std::uint32_t shown = 0;
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    std::uint32_t lastAverage = 0;
} fps;

bool KeyPressed(std::uint8_t key) { return TheKeyboard && TheKeyboard->WasKeyPressed(key); }

std::vector<Alarm*> alarmScratch;

bool IsCursorSprite(const Sprite& s) { return s.priority == kCursorSpritePriority; }

// The sprite's alarm zones, tested with its current frame's box.
void CheckSpriteAlarms(Sprite& s) {
    if (s.alarms.empty()) return;
    const Frame* f = s.CurrentFrame();
    AlarmProbe probe;
    probe.sprite = &s;
    if (f) probe.frameRect = f->collisionRect[FlipIndexOf(s.IsFlippedX(), s.IsFlippedY())];
    probe.x = s.x;
    probe.y = s.y;
    probe.directionX = s.directionX;
    probe.directionY = s.directionY;
    // An alarm's behaviour may change the sprite's attachments: the alarms
    // tested are those it had when the check began.
    alarmScratch.assign(s.alarms.begin(), s.alarms.end());
    CheckAlarms(probe, alarmScratch.data(), alarmScratch.size());
}

// Everything the collision steps fill (the lists only on a first visit), and
// the last impact.
void ResetCollisionRecords(Sprite& s, bool lists) {
    s.ResetCollisionRecord(lists);
    s.pathContact = 0;
}

void FollowViewport(Sprite& s, const GameNode& level) {
    const float mapX = s.map ? s.map->GetWorldX() : 0.0f;
    const float mapY = s.map ? s.map->GetWorldY() : 0.0f;
    s.screenX = TruncateToInt(mapX + s.x - level.viewPort.GetX());
    s.screenY = TruncateToInt(mapY + s.y - level.viewPort.GetY());
}

// The behaviours of the sprite's local variables. When none has any, the
// sprite remembers it until a variable is handed out again.
void RunSpriteVariables(Sprite& s) {
    bool any = false;
    for (std::size_t i = 0; i < s.variables.size() && !walk.currentGone; ++i) {
        Variable* v = s.variables[i];
        if (!v) continue;
        any = any || v->behavior.GetEntryCount() > 0;
        v->behavior.Run(v);
    }
    if (!any && !walk.currentGone) s.variablesIdle = 1;
}

#ifdef QUORVEL_CHECKS
// Check builds: a sprite marked idle really has no variable behaviour.
void CheckVariablesIdle(const Sprite& s) {
    for (const Variable* v : s.variables)
        if (v && v->behavior.GetEntryCount() > 0) {
            std::fprintf(stderr, "sprite \"%s\": a local variable gained a behaviour without GetVariable\n",
                         s.GetName());
            std::abort();
        }
}
#endif

// One visit of sprite s while map m is walked. Returns false when s was removed.
bool VisitSprite(Sprite& s, Map& m, GameNode& level, bool& cursorHandled) {
    const bool cursor = IsCursorSprite(s);
    const bool repeat = cursor && cursorHandled;
    auto done = [&]() {
        if (cursor) cursorHandled = true;
        return true;
    };
    if (s.inactive) {
        if (!s.frozen) {
            FollowViewport(s, level);
            ResetCollisionRecords(s, true);
        }
        return done();
    }
    if (s.map != &m && !cursor) return done();
    if (!s.frozen) {
        if (s.markedForDeletion) {
            RemoveSprite(&s);
            return false;
        }
        if (s.input.TakesNetworkInput()) s.input.ProcessInput();
        if (!s.variablesIdle) RunSpriteVariables(s);
#ifdef QUORVEL_CHECKS
        else CheckVariablesIdle(s);
#endif
        if (walk.currentGone) return false;
        if (s.pathTraverser && s.pathTraverser->IsEnabled()) s.pathTraverser->Update(&s);
        if (cursor && !repeat && TheCursor) TheCursor->FollowMouse();
        s.behavior.Run(&s);
        if (walk.currentGone) return false;
        s.UpdateMovementPattern();
        if (s.markedForDeletion) {
            RemoveSprite(&s);
            return false;
        }
        if (!repeat) s.UpdateAnimation();
        s.ComputeVelocity();
        if (!repeat && s.hotSpotPositioning) s.AnchorHotSpot();
        CheckSpriteAlarms(s);
        if (walk.currentGone) return false;
        ResetCollisionRecords(s, !repeat);
        if (s.collidesWithMap) s.CollideWithMap(&m);
        s.UpdatePathReattach();
        if (s.priority != s.sortedPriority) ResortQueue().emplace_back(&s, s.priority);
        if (s.collidesWithSprites && s.collidable) s.CollideWithSprites(&m);
        if (!repeat) {
            s.ClampVelocityToImpact();
            s.Move();
        }
    }
    if (!cursor) s.Draw();
    if (!repeat) s.SaveFlipState();
    s.FinishMoveTo();
    return done();
}

// The fields a visit reads lie in the first lines of a sprite: the next
// sprite's are fetched while this one is visited, so that a long list is not
// walked at the pace of memory.
void PrefetchVisit(const Sprite* s) {
    constexpr std::size_t kVisitedBytes = 832;
    const char* p = reinterpret_cast<const char*>(s);
    for (std::size_t at = 0; at < kVisitedBytes; at += 64) __builtin_prefetch(p + at);
}

void WalkDisplayList(NodeList& list, Map& m, GameNode& level, bool& cursorHandled) {
    node* n = list.First();
    walk.previous = nullptr;
    walk.previousGone = false;
    while (n != list.End()) {
        Sprite* s = static_cast<Sprite*>(n);
        walk.current = s;
        walk.currentGone = false;
        walk.next = n->next != list.End() ? static_cast<Sprite*>(n->next) : nullptr;
        walk.nextGone = false;
        if (walk.next) PrefetchVisit(walk.next);
        const bool kept = VisitSprite(*s, m, level, cursorHandled) && !walk.currentGone;
        walk.current = nullptr;
        if (kept) {
            n = s->next;  // a sprite inserted after it during the visit is visited too
            walk.previous = s;
            walk.previousGone = false;
        } else if (walk.next && !walk.nextGone) {
            n = walk.next;
        } else if (walk.previous && !walk.previousGone) {
            n = walk.previous->next;
        } else if (!walk.previous) {
            n = list.First();
        } else {
            break;  // both neighbours went too: the rest of the list waits for the next frame
        }
    }
    walk = Walk{};
}

void UpdateMapParticles(GameNode& level, const Map& m) {
    const std::uint32_t before = level.particleSystems.GetCount();
    UpdateParticleSystems(level.particleSystems, &m);
    const std::uint32_t after = level.particleSystems.GetCount();
    auto& counter = level.counters[GameNode::kParticleSystems];
    const std::uint32_t gone = before > after ? before - after : 0;
    counter = counter > gone ? counter - gone : 0;
}

void RunMaps(GameNode& level) {
    if (level.maps.IsEmpty()) ClearBackBuffer();
    bool cursorHandled = false;
    for (node* n = level.maps.First(); n != level.maps.End(); n = n->next) {
        Map& m = *static_cast<Map*>(n);
        if (!m.IsFrozen()) {
            if (m.IsDisabled()) continue;
            m.GetBehavior().Run(&m);
        }
        m.Draw();
        const NodeList& alarms = m.GetAlarms();
        for (node* a = alarms.First(); a != alarms.End(); a = a->next) {
            const Alarm& alarm = *static_cast<Alarm*>(a);
            if (alarm.GetShowShapes()) alarm.DrawShapes(m);
        }
        if (m.GetKind() == kMapWrapping) continue;
        if (m.IsVisible()) {
            for (Variable* t : m.GetTexts())
                if (!t->afterSprites) t->DrawMapText();
        }
        // The sprite steps of this walk meet each other through the index.
        TheSpriteCollisionIndex().Open(&m);
        for (std::int32_t k = 0; k < kDisplayListCount; ++k) WalkDisplayList(level.DisplayList(k), m, level, cursorHandled);
        TheSpriteCollisionIndex().Close();
        if (m.IsVisible()) {
            for (Variable* t : m.GetTexts())
                if (t->afterSprites) t->DrawMapText();
        }
        UpdateMapParticles(level, m);
    }
}

void ResortSprites(GameNode& level) {
    auto& queue = ResortQueue();
    for (std::size_t i = 0; i < queue.size(); ++i) {
        auto [sprite, priority] = queue[i];
        if (!sprite) continue;
        const std::int32_t k = sprite->displayList;
        if (k < 0 || k >= kDisplayListCount) continue;
        ResortSprite(level.DisplayList(k), sprite, priority);
    }
    queue.clear();
}

// Sends this frame's input to every player and waits for theirs. False when
// they did not come in time: the failure level is requested and the frame ends.
bool RunLockstep(GameNode& level) {
    NetworkServices& net = Network();
    net.QueueNetMessage(8, nullptr, 0);
    if (mouseEventCount > 0) {
        const std::vector<std::uint8_t> bytes = EncodeMouseEvents(mouseEvents, mouseEventCount);
        net.QueueNetMessage(10, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    if (keyEventCount > 0) {
        const std::vector<std::uint8_t> bytes = EncodeKeyEvents(keyEvents, keyEventCount);
        net.QueueNetMessage(9, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    net.SendNetFrame();
    net.ClearNetQueue();
    platform::Clock& clock = platform::GetClock();
    const std::uint32_t start = clock.Milliseconds();
    platform::VideoDevice* video = platform::CurrentVideoDevice();
    for (;;) {
        if (net.TakeFrameInputsReady()) return true;
        // The window stays responsive; its events wait for the main loop.
        if (video) video->PumpEvents();
        clock.Sleep(kLockstepPollMs);
        if (clock.Milliseconds() - start > kLockstepTimeoutMs) {
            if (TheGame) TheGame->RequestLevelChange(level.failureLevel);
            return false;
        }
    }
}

bool ScreenSaverInput() {
    const bool key = TheKeyboard && !TheKeyboard->NoKeyDown();
    const bool button = TheMouse && !TheMouse->NoButtonDown();
    const bool moved = TheMouse && TheMouse->Moved();
    return key || button || moved;
}

}  // namespace

namespace {
// The level's sprite world tells the frame of every sprite it destroys.
[[maybe_unused]] const bool kSpriteRemovalHeard = (SetSpriteRemovedListener(&FrameSpriteRemoved), true);
}  // namespace

void FrameSpriteRemoved(const Sprite* sprite) {
    if (!sprite) return;
    if (sprite == walk.current) walk.currentGone = true;
    if (sprite == walk.next) walk.nextGone = true;
    if (sprite == walk.previous) walk.previousGone = true;
    for (auto& entry : ResortQueue())
        if (entry.first == sprite) entry.first = nullptr;
}

void RemoveSprite(Sprite* s) {
    if (!s) return;
    for (Alarm* a : s->alarms)
        if (a && a->GetTriggeringSprite() == s) a->SetTriggeringSprite(nullptr);
    // Alarms of maps it has left may still name it.
    ForgetTriggeringSpriteInLevel(s);
    for (Sprite* other : s->touchedSprites)
        if (other && other != s) other->ForgetTouchedSprite(s);
    if (MainCharacter == s) MainCharacter = nullptr;
    if (TheCursor && TheCursor->sprite == s) TheCursor->sprite = nullptr;
    FrameSpriteRemoved(s);
    GameNode* level = CurrentLevel;
    const std::int32_t k = s->displayList;
    if (level && k >= 0 && k < kDisplayListCount && level->DisplayList(k).Contains(s)) {
        level->DisplayList(k).Erase(s);
        return;
    }
    // Not in the list it names: found wherever it is.
    if (level) {
        for (std::int32_t j = 0; j < kDisplayListCount; ++j) {
            if (level->DisplayList(j).Contains(s)) {
                level->DisplayList(j).Erase(s);
                return;
            }
        }
    }
}

std::uint32_t PendingResortCount() {
    std::uint32_t n = 0;
    for (const auto& entry : ResortQueue())
        if (entry.first) ++n;
    return n;
}

void UpdateLevelVariables(GameNode& level) {
    for (node* n = level.variables.First(); n != level.variables.End(); n = n->next) {
        Variable& v = *static_cast<Variable*>(n);
        if (v.hidden || v.paused) continue;
        v.behavior.Run(&v);
        if (std::strcmp(v.GetName(), "FPS") == 0) UpdateFpsText(v);
    }
}

void DrawLevelScreenTexts(GameNode& level) {
    for (node* n = level.variables.First(); n != level.variables.End(); n = n->next)
        static_cast<Variable*>(n)->DrawScreenText();
}

void UpdateCursorSprite() {
    if (!TheGame || !TheGame->IsCursorVisible() || !TheCursor) return;
    Sprite* sprite = FindSpriteByName(kCursorSpriteKey);
    if (!sprite) return;
    TheCursor->behavior.Run(TheCursor);
    sprite->Draw();
}

void ResetFpsTextState() { fps = FpsState{}; }

void UpdateFpsText(Variable& text) {
    if (KeyPressed(kKeyF11)) text.SetDisplayEnabled(text.IsDisplayEnabled() ? 0 : 1);
    const std::uint32_t now = platform::GetClock().Milliseconds();
    const std::uint32_t measured = CurrentLevel ? CurrentLevel->GetFrameRate() : 0;
    if (!fps.started) {
        fps.started = true;
        fps.shown = measured;
        fps.lastAverage = now;
    }
    fps.sum += measured;
    ++fps.count;
    if (now - fps.lastAverage >= 250) {
        fps.lastAverage = now;
        fps.shown = fps.count ? fps.sum / fps.count : 0;
        fps.sum = fps.count = 0;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "FPS = %u", static_cast<unsigned>(fps.shown));
    text.SetString(buffer);
}

void HandleSystemKeys() {
    if (ScreenSaverMode && ScreenSaverInput()) {
        // The preview runs in another program's window: input there is not ours.
        if (Windowed) return;
        if (TheGame) TheGame->RequestQuit();
        return;
    }
    GameNode* level = CurrentLevel;
    const bool networkLevel = level && level->networkLevel;
    const bool replaying = TheGame && TheGame->replaying;
    const bool recordingOrReplaying = TheGame && (TheGame->recording || TheGame->replaying);
    if (KeyPressed(kKeyF12)) {
        ToggleFullscreen();
        platform::SleepMs(1000);
        Audio().RestartStoppedMidiFiles();
        return;
    }
    if (KeyPressed(kKeyF10)) {
        if (!recordingOrReplaying) {
            Inactive = Inactive ? 0 : 1;
            if (Inactive) {
                Input().UnacquireMouse();
                Audio().PauseAllSounds(false);
            } else {
                Input().AcquireMouse();
                Audio().PauseAllSounds(true);
            }
        }
        return;
    }
    if (KeyPressed(kKeyEscape)) {
        if (level && level->GetEscapeQuits() && TheGame) TheGame->RequestQuit();
        return;
    }
    const bool mayFile = !networkLevel && !replaying && TheGame;
    if (KeyPressed(kKeyF5)) {
        if (mayFile) TheGame->RequestSave();
        return;
    }
    if (KeyPressed(kKeyF6)) {
        if (mayFile) TheGame->RequestLoad();
        return;
    }
    if (KeyPressed(kKeyF7)) {
        if (mayFile) TheGame->SaveReplayDialog();
        return;
    }
    if (KeyPressed(kKeyF8)) {
        if (mayFile) TheGame->LoadReplayDialog();
        return;
    }
    const bool mayRecord = !networkLevel && TheGame;
    if (KeyPressed(kKeyF1)) {
        if (mayRecord) TheGame->StartRecording();
        return;
    }
    if (KeyPressed(kKeyF2)) {
        if (mayRecord) TheGame->StopRecording();
        return;
    }
    if (KeyPressed(kKeyF3)) {
        if (mayRecord) TheGame->ReplayRecording(false);
        return;
    }
}

void RunFrame() {
    NetworkServices& net = Network();
    // A worker thread's dialog is open: nothing changes until it is answered.
    if (net.ServiceMainThreadRequest()) return;
    net.CloseFinishedThreads();
    if (TheGame) TheGame->RunPendingRequests();
    mouseEventCount = TheMouse ? TheMouse->Poll(mouseEvents) : 0;
    keyEventCount = TheKeyboard ? TheKeyboard->Poll(keyEvents) : 0;
    HandleSystemKeys();
    GameLoopEvent().Set();

    GameNode* level = CurrentLevel;
    if (!Inactive && !NetworkFrozen) {
        if (level && level->networkLevel && !(TheGame && TheGame->IsChangePending()) && !RunLockstep(*level)) return;
        if (TheGame) TheGame->behavior.Run(TheGame);
        if (level) {
            level->behavior.Run(level);
            UpdateLevelVariables(*level);
            RunMaps(*level);
        }
    }
    if (!NetworkFrozen) {
        if (level) DrawLevelScreenTexts(*level);
        UpdateCursorSprite();
        if (level && level->GetShowViewPortBox()) level->viewPort.DrawScrollBox();
    }
    if (!Inactive && !NetworkFrozen) {
        UpdateScreenEffects();
        if (level) ResortSprites(*level);
    }
    // A level about to be left is not shown again.
    const bool leaving = TheGame && TheGame->IsChangePending() && !AnyScreenEffectRunning();
    if (!leaving) PresentFrame();
    if (level) level->viewPort.CommitPending();
}
