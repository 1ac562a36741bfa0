#pragma once
// A level of its own as CurrentLevel, the headless sound output on a fake
// clock, and WAVE and MIDI resources made by the test: the sound objects
// act on the device the program would use, and what they play is read back
// from the output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/LevelSounds.h"
#include "engine/audio/SoundDevice.h"
#include "engine/audio/SoundRefs.h"
#include "engine/core/Stream.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessAudio.h"
#include "engine/world/GameNode.h"
#include "support/SoundBytes.h"
#include "support/StreamBytes.h"

namespace audio_test {

using testsupport::Bytes;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        auto device = std::make_unique<platform::HeadlessAudio>();
        audio = device.get();
        platform::SetAudioDevice(std::move(device));
        ASSERT_NE(GetSoundDevice().Mixer(), nullptr);
        audio->Sync();
        CurrentLevel = &level;
    }
    void TearDown() override {
        level.ClearContents();
        CurrentLevel = nullptr;
        for (const auto& [type, name] : resources_) platform::UnregisterResource(type.c_str(), name.c_str());
        platform::SetAudioDevice(nullptr);
        platform::SetClock(nullptr);
    }

    void Resource(const char* type, const char* name, const Bytes& bytes) {
        platform::RegisterResource(type, name, bytes);
        resources_.emplace_back(type, name);
    }
    // Moves time on by that many output frames (44,100 a second).
    void Mix(std::uint64_t frames) { audio->MixFrames(frames); }
    // The output from frame `from` on.
    std::vector<std::int16_t> Output(std::uint64_t from, std::uint64_t frames) {
        std::vector<std::int16_t> out;
        EXPECT_TRUE(audio->Output(from, frames, &out));
        return out;
    }
    // The left channel of the output frame, as the 8-bit sample it came from
    // (a sound played at full volume, alone).
    static int AsByte(std::int16_t v) { return 128 + static_cast<int>(std::lround(v * 128.0 / 32767.0)); }

    // The object's save record.
    static Bytes SaveBytes(const node& object) {
        return WrittenBytes([&](Stream& s) { object.Save(s); });
    }

    platform::FakeClock clock{1000};
    platform::HeadlessAudio* audio = nullptr;
    GameNode level;

private:
    std::vector<std::pair<std::string, std::string>> resources_;
};

}  // namespace audio_test
