// A Sound on the headless output: restarting by percentage, pausing and
// resuming, a lost buffer, its save record and what a damaged one loads as.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/platform/AudioMixer.h"
#include "tests/audio/AudioFixture.h"

namespace {

using namespace audio_test;

class SoundTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Resource("WAVE", "CLIP", testsupport::Wave(clip));
    }
    // A sound of the level: 20,000 bytes of 8-bit mono at 22,050 Hz, two
    // output frames a byte.
    Sound* Make(std::int32_t percent, std::uint8_t loop = 0, const char* name = "clip") {
        auto* s = new Sound(name, "CLIP", loop, percent);
        level.AddSound(s);
        return s;
    }
    // The byte of the clip heard at the output frame.
    int HeardAt(std::uint64_t frame) { return AsByte(Output(frame, 1)[0]); }

    const Bytes clip = testsupport::Signal(20000);
};

TEST_F(SoundTest, APlayingSoundStartsOverOnlyPastItsRestartPercentage) {
    struct Case {
        std::int32_t percent;
        std::uint32_t cursor;
        bool restarts;
    };
    const Case cases[] = {{100, 19998, false}, {0, 1, true}, {50, 9999, false}, {50, 10000, true}, {150, 19998, false},
                          {-5, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% at " << c.cursor);
        Sound* s = Make(c.percent);
        EXPECT_EQ(s->GetRestartPercent(), std::clamp(c.percent, 0, 100));
        s->Play();
        Mix(2ull * c.cursor);
        ASSERT_TRUE(s->IsPlaying());
        ASSERT_EQ(s->PlayCursor(), c.cursor);
        s->Play();
        EXPECT_TRUE(s->IsPlaying());
        EXPECT_EQ(s->PlayCursor(), c.restarts ? 0u : c.cursor);
        s->Stop();
    }
}

TEST_F(SoundTest, APauseKeepsTheCursorAndASoundThatPlayedThroughStartsFromTheStart) {
    Sound* s = Make(100);
    Sound* quiet = Make(100, 0, "quiet");
    s->Play();
    Mix(2 * 5000);
    PauseAllSounds(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->WasPausedWhilePlaying());
    EXPECT_FALSE(quiet->WasPausedWhilePlaying());
    EXPECT_EQ(s->GetStartPosition(), 5000u);
    PauseAllSounds(false);  // a second pause finds it stopped and keeps its mark
    EXPECT_TRUE(s->WasPausedWhilePlaying());
    PauseAllSounds(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->WasPausedWhilePlaying());
    EXPECT_FALSE(quiet->IsPlaying());
    std::uint64_t from = audio->FramesMixed();
    Mix(4);
    EXPECT_EQ(HeardAt(from), clip[5000]);
    // It plays to its end; the next play is the whole sound again.
    Mix(2 * 15000);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_EQ(s->GetStartPosition(), 0u);
    from = audio->FramesMixed();
    Mix(4);
    EXPECT_EQ(HeardAt(from), clip[0]);
    EXPECT_EQ(HeardAt(from + 2), clip[1]);
    // Stop goes back to the start as well.
    Mix(2 * 300);
    s->Stop();
    s->Play();
    EXPECT_EQ(s->PlayCursor(), 0u);
}

TEST_F(SoundTest, ALoopingSoundGoesOnPastItsEnd) {
    Sound* s = Make(100, 1);
    s->Play();
    Mix(2 * 20000 + 2 * 300);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->PlayCursor(), 300u);
}

TEST_F(SoundTest, ALostBufferIsRestoredAndRefilledBeforeItPlays) {
    Sound* s = Make(100);
    Sound* paused = Make(100, 0, "paused");
    paused->Play();
    Mix(2 * 2000);
    PauseAllSounds(false);
    GetSoundDevice().Mixer()->LoseAllBuffers();
    EXPECT_TRUE(s->IsLost());
    // Played while lost.
    s->Play();
    EXPECT_FALSE(s->IsLost());
    std::uint64_t from = audio->FramesMixed();
    Mix(4);
    EXPECT_EQ(HeardAt(from), clip[0]);
    s->Stop();
    // Resumed while lost: back where the pause left it, with its data.
    GetSoundDevice().Mixer()->LoseAllBuffers();
    PauseAllSounds(true);
    EXPECT_TRUE(paused->IsPlaying());
    from = audio->FramesMixed();
    Mix(4);
    EXPECT_EQ(HeardAt(from), clip[2000]);
}

TEST_F(SoundTest, VolumeAndPanAreClampedAndNeedABuffer) {
    Sound* s = Make(100);
    s->SetVolume(300);
    EXPECT_EQ(s->GetVolume(), 0);
    s->SetVolume(-20000);
    EXPECT_EQ(s->GetVolume(), -10000);
    s->SetPan(12000);
    EXPECT_EQ(s->GetPan(), 10000);
    s->SetPan(-12000);
    EXPECT_EQ(s->GetPan(), -10000);
    Sound silent("none", "NOSUCHWAVE", 0, 100);
    EXPECT_FALSE(silent.HasBuffer());
    silent.SetVolume(-500);
    EXPECT_EQ(silent.GetVolume(), 0);
    silent.Play();
    silent.Stop();
    EXPECT_FALSE(silent.IsPlaying());
}

// The record as its layout says, field by field.
Bytes ExpectedRecord(std::int32_t volume, std::int32_t pan, std::uint32_t id, std::uint32_t start, std::uint8_t loop,
                     std::uint32_t percent, std::uint8_t playing, std::uint32_t cursor) {
    Bytes b;
    auto text = [&](const char* t) {
        testsupport::PutLe(b, static_cast<std::uint32_t>(std::strlen(t)), 4);
        b.insert(b.end(), t, t + std::strlen(t));
    };
    text("boom");
    text("CLIP");
    testsupport::PutLe(b, static_cast<std::uint32_t>(volume), 4);
    testsupport::PutLe(b, static_cast<std::uint32_t>(pan), 4);
    testsupport::PutLe(b, 0, 4);  // data position
    testsupport::PutLe(b, id, 4);
    testsupport::PutLe(b, start, 4);
    b.push_back(loop);
    b.push_back(0);  // paused while playing
    b.push_back(0);  // not streamed
    testsupport::PutLe(b, percent, 4);
    b.push_back(playing);
    testsupport::PutLe(b, cursor, 4);
    return b;
}

TEST_F(SoundTest, TheSaveRecordAndItsRoundTripMidPlay) {
    Sound* s = Make(75, 1, "boom");
    s->SetId(7);
    s->SetVolume(-300);
    s->SetPan(200);
    EXPECT_EQ(SaveBytes(*s), ExpectedRecord(-300, 200, 7, 0, 1, 75, 0, 0));
    s->Play();
    Mix(2 * 1234);
    const Bytes saved = SaveBytes(*s);
    EXPECT_EQ(saved, ExpectedRecord(-300, 200, 7, 1234, 1, 75, 1, 1234));
    // A second save while it plays records where it is now.
    Mix(2 * 10);
    EXPECT_EQ(SaveBytes(*s), ExpectedRecord(-300, 200, 7, 1244, 1, 75, 1, 1244));
    s->Stop();

    Sound loaded;
    loaded.Load(*ReaderOver(saved));
    EXPECT_TRUE(loaded.IsPlaying());
    EXPECT_EQ(SaveBytes(loaded), saved);
    const std::uint64_t from = audio->FramesMixed();
    Mix(4);
    // The right channel: at -3 dB, where the pan lowers only the left.
    EXPECT_NEAR(AsByte(Output(from, 1)[1]), 128 + (clip[1234] - 128) * 0.7079, 1);
}

TEST_F(SoundTest, ADamagedRecordLoadsAsASilentOrClampedSoundOrFails) {
    Sound* s = Make(75, 0, "boom");
    s->Play();
    Mix(2 * 1234);
    const Bytes saved = SaveBytes(*s);
    s->Stop();
    const std::size_t percentAt = 8 + 8 + 20 + 3, cursorAt = percentAt + 5, startAt = 8 + 8 + 16;
    auto patched = [&](std::size_t at, std::uint32_t v) {
        Bytes b = saved;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    {
        Sound t;
        t.Load(*ReaderOver(patched(percentAt, 1000)));
        EXPECT_EQ(t.GetRestartPercent(), 100);
    }
    {
        Sound t;
        t.Load(*ReaderOver(patched(percentAt, static_cast<std::uint32_t>(-7))));
        EXPECT_EQ(t.GetRestartPercent(), 0);
    }
    {
        // Cursors beyond the buffer are clamped into it.
        Sound t;
        auto in = ReaderOver(patched(startAt, 45678));
        t.Load(*in);
        EXPECT_FALSE(in->Failed());
        EXPECT_EQ(t.GetStartPosition(), 19999u);
        EXPECT_EQ(t.PlayCursor(), 19999u);  // it was playing: it plays on from its start position
        Sound u;
        u.Load(*ReaderOver(patched(cursorAt, 0xFFFFFFFFu)));
        EXPECT_EQ(u.PlayCursor(), 1234u);
    }
    {
        // In 16-bit stereo (4 bytes a block) they are aligned down to a block.
        Resource("WAVE", "WIDE", testsupport::Wave(testsupport::Signal(8000), 2, 22050, 16));
        Sound* wide = new Sound("wide", "WIDE", 0, 100);
        level.AddSound(wide);
        const Bytes record = SaveBytes(*wide);
        const std::size_t start = 8 + 8 + 16, cursor = start + 4 + 3 + 5;
        Bytes b = record;
        for (int i = 0; i < 4; ++i) {
            b[start + i] = static_cast<std::uint8_t>(4006u >> (8 * i));
            b[cursor + i] = static_cast<std::uint8_t>(0xFFFFFFFFu >> (8 * i));
        }
        Sound t;
        t.Load(*ReaderOver(b));
        EXPECT_EQ(t.GetStartPosition(), 4004u);
        EXPECT_EQ(t.PlayCursor(), 7996u);
    }
    {
        // A record of a streamed sound is not a sound's.
        Bytes b = saved;
        b[percentAt - 1] = 1;
        Sound t;
        auto in = ReaderOver(b);
        t.Load(*in);
        EXPECT_TRUE(in->Failed());
    }
    {
        // A file that is not there, or not a plain name, leaves it silent.
        Bytes b = saved;
        b[8 + 4] = '.';
        b[8 + 5] = '.';
        b[8 + 6] = '/';
        Sound t;
        auto in = ReaderOver(b);
        t.Load(*in);
        EXPECT_FALSE(in->Failed());
        EXPECT_FALSE(t.HasBuffer());
        t.Play();
        EXPECT_FALSE(t.IsPlaying());
    }
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        Sound t;
        auto in = ReaderOver(Bytes(saved.begin(), saved.begin() + static_cast<long>(cut)));
        t.Load(*in);
        EXPECT_TRUE(in->Failed()) << "cut at " << cut;
    }
}

}  // namespace
