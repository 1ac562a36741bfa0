#pragma once
// The real game on the play-through harness, with a headless sound output of
// its own: what the game plays is read back from the mixed output, frame by
// frame of the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AudioDevice.h"
#include "engine/platform/headless/HeadlessAudio.h"
#include "engine/world/KelGame.h"
#include "support/GameHarness.h"

namespace audio_test {

// A frame of the game on the fake clock (16 ms) in output frames.
constexpr double kFrameOutput = 16 * 44.1;

class AudioGame {
public:
    AudioGame() = default;
    AudioGame(const AudioGame&) = delete;
    AudioGame& operator=(const AudioGame&) = delete;

    // The output frame at which the next pass begins: what its frame plays
    // starts there.
    std::uint64_t Now() {
        output_.audio->Sync();
        return output_.audio->FramesMixed();
    }
    // One pass; the output frame at which it began.
    std::uint64_t Pass() {
        const std::uint64_t at = Now();
        game.RunPass();
        starts.push_back(at);
        return at;
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    // Asks for the level by name and runs until its fade-in is over; the
    // output frame of the pass that read its scene (its music starts there).
    std::uint64_t Enter(const std::string& name) {
        TheGame->RequestLevelChangeByName(name.c_str());
        std::uint64_t start = 0;
        for (int i = 0; i < 400 && game.CurrentLevelName() != name; ++i) start = Pass();
        EXPECT_TRUE(game.RunUntilLevelShown(name));
        return start;
    }

    platform::HeadlessAudio& Audio() { return *output_.audio; }

private:
    // Installed before the game and removed after it.
    struct Output {
        Output() {
            auto a = std::make_unique<platform::HeadlessAudio>();
            audio = a.get();
            platform::SetAudioDevice(std::move(a));
        }
        ~Output() { platform::SetAudioDevice(nullptr); }
        platform::HeadlessAudio* audio = nullptr;
    } output_;

public:
    GameHarness game;
    // The output frame at which each pass run through Pass began.
    std::vector<std::uint64_t> starts;
};

}  // namespace audio_test
