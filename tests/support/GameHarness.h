#pragma once
// The real game, headless, for play-throughs: everything the content build
// made registered as the executable embeds it, the game's callbacks installed
// as the program's entry installs them, the program's own start-up, and then
// the main loop's own passes (level switches, frames, the frame pace) on a
// fake clock. Input goes in through the system keyboard and mouse devices, so
// the frame's real polls read it; what the game did is read back from the
// current level, its sprites, the game variables, the sounds it asked for
// and the presented picture.
//
//   GameHarness game;
//   ASSERT_TRUE(game.Start());
//   ASSERT_TRUE(game.GoToLevel("Main_Game"));        // as the game changes levels
//   game.MoveMouseTo(91, 164);                        // the next frame's poll
//   game.RunFrames(3);
//   game.PressButton(0);
//   game.RunFrames(1);
//   game.ReleaseButton(0);
//   ASSERT_TRUE(game.RunUntil([&] { return GameVariables::Gold == 40; }, 10, "gold paid"));
//   EXPECT_FALSE(game.FindSprite("sphere_tower_general")->IsInactive());
//
// One harness per test: it restores the game variables to their values at
// program start, and its destructor shuts the program down and removes
// everything it installed, so tests run in any order. Input queued while a
// level switch is due is held for the pass after the switch (the switch
// itself drops what the devices hold). Before Start, a test may give a level
// a scene of its own, compiled from source by the content compiler
// (UseSceneSource), for boards built to show one behaviour.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/FunctionTypes.h"
#include "engine/core/String.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Surface.h"
#include "support/SavedAssetFolders.h"
#include "support/TempDir.h"

class Sprite;
class Variable;
struct BuiltResource;
class GameNode;
class ParticleSystem;
namespace platform {
class HeadlessVideo;
}

// The game's sounds as the game asks for them: every sound it plays is
// logged by name, and the calls go on to the audio service that was there
// before. A sound that service does not have (the silent service has none)
// is answered by a named stand-in, so that what the game asked to play is
// seen; a stand-in never reaches the service.
class SoundLog final : public AudioServices {
public:
    SoundLog();
    ~SoundLog() override;
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    bool ProbeDevice() override { return inner_.ProbeDevice(); }
    void UpdateStreamedSounds() override { inner_.UpdateStreamedSounds(); }
    bool PauseAllSounds(bool resume) override { return inner_.PauseAllSounds(resume); }
    node* FindSoundByName(const char* name) override;
    void PlaySound(node* sound) override;
    void StopSound(node* sound) override;
    const char* SoundName(const node* sound) override;
    bool CreateSound(GameNode* level, const char* name, const char* file, std::uint8_t loop,
                     std::uint32_t restartPercentage) override {
        return inner_.CreateSound(level, name, file, loop, restartPercentage);
    }
    bool CreateStreamedSound(const char* name, const char* file, std::uint8_t loop) override {
        return inner_.CreateStreamedSound(name, file, loop);
    }
    bool CreateMidiFile(const char* name, const char* file, std::uint8_t flag) override {
        return inner_.CreateMidiFile(name, file, flag);
    }
    void PlayStreamedSound(const char* name) override;
    void PlayMidiFile(const char* name) override;
    void RestartStoppedMidiFiles() override { inner_.RestartStoppedMidiFiles(); }

    // Names played since the last Clear, in order (music as "music:<name>",
    // a sound stopped as "stop:<name>").
    const std::vector<std::string>& Played() const { return played_; }
    std::size_t Count(const std::string& name) const;
    void Clear() { played_.clear(); }

private:
    AudioServices& inner_;
    std::vector<std::unique_ptr<node>> standIns_;
    std::vector<std::string> played_;
};

class GameHarness {
public:
    struct Options {
        // Full screen as the game file asks (level fades run 50 frames each);
        // a window has no fades.
        bool windowed = false;
    };
    GameHarness() : GameHarness(Options{}) {}
    explicit GameHarness(Options options);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Before Start: the level's scene is compiled by the content compiler from
    // this source (as content/levels/<Level>.yaml holds one) and used in
    // place of the built one.
    ::testing::AssertionResult UseSceneSource(const std::string& level, const std::string& source);
    // The built source of a level's scene, for tests that change a little of it.
    static std::string BuiltSceneSource(const std::string& level);

    // The program's start-up up to OnEngineReady; "Opening" is then pending.
    ::testing::AssertionResult Start();
    bool Started() const { return started_; }

    // ---- running ----
    // One pass of the main loop (the due level switches, then a frame).
    // False once the loop is over (the program quit).
    bool RunPass();
    // n frames (passes that ran no frame do not count); false when the
    // program quit first.
    bool RunFrames(int n);
    // Frames until the condition holds, tested before each frame; fails after
    // maxFrames with what was awaited.
    ::testing::AssertionResult RunUntil(const std::function<bool()>& condition, int maxFrames,
                                        const std::string& what);
    // Asks KelGame for the level by name, as the game does, and runs until it
    // is current and its fade-in is over (a network level: until current).
    ::testing::AssertionResult GoToLevel(const std::string& name, int maxFrames = 400);
    // The same for the level already pending (after Start: "Opening").
    ::testing::AssertionResult RunUntilLevelShown(const std::string& name, int maxFrames = 400);
    // Frames run since Start.
    std::int64_t FrameCount() const { return frames_; }
    bool Quit() const { return ended_; }

    // ---- input, read by the next frame's polls ----
    // Screen (client) position of the mouse; sent as relative motion.
    void MoveMouseTo(std::int32_t x, std::int32_t y);
    void PressButton(std::uint32_t button = 0);
    void ReleaseButton(std::uint32_t button = 0);
    // Moves there, lets the pointer rest for settleFrames frames, presses
    // button 0 for one frame and releases it in the next.
    bool Click(std::int32_t x, std::int32_t y, int settleFrames = 3);
    void PressKey(std::uint32_t code);
    void ReleaseKey(std::uint32_t code);
    // Down for one frame, up in the next.
    bool TapKey(std::uint32_t code);

    // ---- reading back ----
    std::string CurrentLevelName() const;
    GameNode* Level() const;
    // The first sprite of that name as the game's lookups find it, or null.
    Sprite* FindSprite(const std::string& name) const;
    // Every sprite of that name in display-list order.
    std::vector<Sprite*> FindSprites(const std::string& name) const;
    // Local variable i of the named sprite, or null.
    Variable* LocalVariable(const std::string& sprite, std::int32_t i) const;
    // The current state of the sprite's game-file state machine, or -1.
    std::int32_t MachineState(const std::string& sprite, std::int32_t machine) const;
    // A monster's hit points as the current level keeps them: the difficulty
    // table, the survival table, or the versus monster's local variable 3.
    float MonsterHitPoints(const std::string& monster) const;
    // The level's text variable of that name, or null.
    Variable* Text(const std::string& name) const;
    // The level's particle systems of that name, newest first.
    std::vector<ParticleSystem*> ParticleSystems(const std::string& name) const;
    const platform::Surface* Picture() const;
    platform::HeadlessVideo& Video() const { return *video_; }
    SoundLog& Sounds() { return *sounds_; }
    platform::FakeClock& Clock() { return clock_; }

private:
    void PostQueuedInput();

    Options options_;
    TempDir lockDir_;
    platform::FakeClock clock_;
    platform::HeadlessVideo* video_ = nullptr;
    std::unique_ptr<SoundLog> sounds_;
    std::vector<const BuiltResource*> registered_;
    GameCallbackSlots savedSlots_{};
    // The start-up replaces the asset folders; they go back afterwards.
    SavedAssetFolders folders_;
    bool started_ = false;
    bool ended_ = false;
    std::int64_t frames_ = 0;
    // Input for the next frame: device items in order, and where the
    // pointer will be once they are read.
    struct QueuedInput {
        enum Kind { kMotion, kButton, kKey } kind;
        std::int32_t a = 0, b = 0;
    };
    std::vector<QueuedInput> queued_;
    std::int32_t pointerX_ = 0, pointerY_ = 0;
    bool pointerKnown_ = false;
};
