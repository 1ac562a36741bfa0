// The shared mixer: sample formats to the 44,100 Hz stereo output, volume
// and pan, cursors in the buffer's own bytes, the end of a buffer, loss and
// restore; and the headless output that mixes as its clock moves on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/AudioMixer.h"
#include "engine/platform/Clock.h"
#include "engine/platform/headless/HeadlessAudio.h"
#include "support/SoundBytes.h"

namespace {

using platform::AudioMixer;
using platform::PcmFormat;

// The block size and byte rate are derived from the first three values: two channels of 16 bits at
// 44,100 Hz give a block of 4 and 176,400 bytes a second.
PcmFormat Format(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    return PcmFormat{channels, bits, rate, rate * block, block};
}

// The result is interleaved: the left sample of frame i is at 2 * i, the right at 2 * i + 1.
// Rendering moves the cursors of playing buffers on, so a second call continues where the first
// stopped.
std::vector<std::int16_t> Render(AudioMixer& m, std::uint32_t frames) {
    std::vector<std::int16_t> out(2 * frames);
    m.Render(out.data(), frames);
    return out;
}

// The buffer is exactly as long as the bytes, so it loops or ends right after the last one.
// Nothing is played yet; that is left to the caller.
AudioMixer::BufferId Loaded(AudioMixer& m, const PcmFormat& f, const std::vector<std::uint8_t>& bytes) {
    const AudioMixer::BufferId id = m.CreateBuffer(f, static_cast<std::uint32_t>(bytes.size()));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(m.Write(id, 0, bytes.data(), static_cast<std::uint32_t>(bytes.size())), platform::BufferResult::Ok);
    return id;
}

TEST(AudioMixer, SamplesOfEachFormatReachBothChannelsAtTheirLevel) {
    struct Case {
        const char* what;
        PcmFormat format;
        std::vector<std::uint8_t> frame;  // one frame, repeated
        std::int16_t left, right;
    };
    // 8-bit samples are unsigned around 128, 16-bit ones signed and little-endian. So 192 gives
    // (192 - 128) * 256 = 16384, 64 gives -16384, and the bytes 0x00, 0xE0 read as 0xE000, which
    // is -8192.
    const Case cases[] = {
        {"8-bit silence is exactly 0", Format(1, 44100, 8), {128}, 0, 0},
        {"8-bit mono on both sides", Format(1, 44100, 8), {192}, 16384, 16384},
        {"8-bit stereo apart", Format(2, 44100, 8), {192, 64}, 16384, -16384},
        {"16-bit mono", Format(1, 44100, 16), {0x00, 0x20}, 8192, 8192},
        {"16-bit stereo apart", Format(2, 44100, 16), {0x00, 0xE0, 0x00, 0x10}, -8192, 4096},
        {"16-bit full scale clips to the output's", Format(1, 44100, 16), {0x00, 0x80}, -32767, -32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer m;
        std::vector<std::uint8_t> bytes;
        // 64 frames against the 32 rendered, at the output's own rate, keep the loop point and
        // interpolation out of the levels.
        for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        const auto id = Loaded(m, c.format, bytes);
        m.Play(id, true);
        const auto out = Render(m, 32);
        for (std::size_t i = 0; i < 32; ++i) {
            EXPECT_NEAR(out[2 * i], c.left, 1);
            EXPECT_NEAR(out[2 * i + 1], c.right, 1);
        }
    }
}

TEST(AudioMixer, VolumeAndPanAreHundredthsOfADecibel) {
    struct Case {
        std::int32_t volume, pan;
        double left, right;  // gain
    };
    // The gain is 10^(value / 2000), so -600 is -6 dB or 0.501. A negative pan lowers only the
    // right side, a positive one only the left, and -20000 acts as -10000.
    const Case cases[] = {
        {0, 0, 1, 1},        {-600, 0, 0.501, 0.501}, {-10000, 0, 0, 0}, {300, 0, 1, 1},  // above 0 is 0
        {0, -10000, 1, 0},   {0, 10000, 0, 1},        {0, 600, 0.501, 1}, {0, -20000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        AudioMixer m;
        const auto id = Loaded(m, Format(1, 44100, 16), std::vector<std::uint8_t>(128, 0x40));  // 0x4040
        m.SetVolume(id, c.volume);
        m.SetPan(id, c.pan);
        m.Play(id, true);
        const auto out = Render(m, 16);
        // Samples 20 and 21 are the left and right of frame 10. At -600 the 16448 that goes in
        // comes out near 8240.
        EXPECT_NEAR(out[20], 0x4040 * c.left, 40);
        EXPECT_NEAR(out[21], 0x4040 * c.right, 40);
    }
}

TEST(AudioMixer, TheCursorRunsInTheBuffersOwnBytesAtItsOwnRate) {
    AudioMixer m;
    // 8-bit mono at 22,050: one byte per two output frames.
    const auto mono = Loaded(m, Format(1, 22050, 8), testsupport::Signal(44100));
    // 16-bit stereo at 44,100: four bytes per output frame, always whole frames.
    const auto stereo = Loaded(m, Format(2, 44100, 16), std::vector<std::uint8_t>(40000, 0));
    m.Play(mono, false);
    m.Play(stereo, true);
    // One second of output takes the mono buffer through half of its 44,100 bytes, so it is still
    // playing when it is moved back to 0 further down.
    Render(m, 44100);
    std::uint32_t play = 0, write = 0;
    ASSERT_TRUE(m.GetPosition(mono, &play, &write));
    EXPECT_EQ(play, 22050u);
    EXPECT_GT(write, play);  // writing is safe a little ahead while it plays
    ASSERT_TRUE(m.GetPosition(stereo, &play, nullptr));
    // 176,400 bytes have been consumed; four full loops of 40,000 leave the cursor at 16,400.
    EXPECT_EQ(play, (44100u * 4) % 40000u);
    EXPECT_EQ(play % 4, 0u);
    // Positions are aligned down to a whole frame; outside the buffer is refused.
    EXPECT_TRUE(m.SetPosition(stereo, 1003));
    m.GetPosition(stereo, &play, nullptr);
    EXPECT_EQ(play, 1000u);
    // The size itself is already out of range, as the last byte is number 39,999.
    EXPECT_FALSE(m.SetPosition(stereo, 40000));
    // Twice the frequency, twice the pace.
    m.SetPosition(mono, 0);
    // The new rate replaces the format's 22,050: one byte now goes with each output frame, so
    // 1,000 frames move the cursor 1,000 bytes.
    ASSERT_TRUE(m.SetFrequency(mono, 44100));
    Render(m, 1000);
    m.GetPosition(mono, &play, nullptr);
    EXPECT_EQ(play, 1000u);
    EXPECT_FALSE(m.SetFrequency(mono, 50));
}

TEST(AudioMixer, ASlowerBufferIsInterpolatedBetweenItsSamples) {
    AudioMixer m;
    const auto id = Loaded(m, Format(1, 22050, 8), {192, 64, 192, 64, 192, 64});
    m.Play(id, true);
    const auto out = Render(m, 4);
    // The cursor moves half a source sample per output frame, so the odd frames fall midway
    // between 192 and 64, where 16384 and -16384 average to 0.
    const std::int16_t expected[] = {16384, 0, -16384, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[2 * i], expected[i], 1) << i;
}

TEST(AudioMixer, ABufferThatDoesNotLoopStopsAtItsEndAndSaysSo) {
    AudioMixer m;
    // A byte of 160 is (160 - 128) * 256 = 8192, so the level tells how many buffers are sounding:
    // 16384 for both, 8192 for one.
    const auto once = Loaded(m, Format(1, 44100, 8), std::vector<std::uint8_t>(100, 160));
    const auto looped = Loaded(m, Format(1, 44100, 8), std::vector<std::uint8_t>(100, 160));
    m.Play(once, false);
    m.Play(looped, true);
    EXPECT_EQ(m.Status(once), platform::kBufferPlaying);
    EXPECT_EQ(m.Status(looped), platform::kBufferPlaying | platform::kBufferLooping);
    const auto out = Render(m, 150);
    // Both sound for 100 frames, then the looped one alone.
    EXPECT_NEAR(out[2 * 50], 16384, 2);
    EXPECT_NEAR(out[2 * 120], 8192, 2);
    EXPECT_EQ(m.Status(once), platform::kBufferEnded);
    // Starting at 1 means that the 0 expected below has to come from GetPosition.
    std::uint32_t play = 1;
    m.GetPosition(once, &play, nullptr);
    EXPECT_EQ(play, 0u);  // back at the start
    m.GetPosition(looped, &play, nullptr);
    EXPECT_EQ(play, 50u);
    EXPECT_EQ(m.PlayingBufferCount(), 1u);
    // An ended buffer can be played again without setting its position, and the ended status gives
    // way to playing.
    m.Play(once, false);
    EXPECT_EQ(m.Status(once), platform::kBufferPlaying);
}

TEST(AudioMixer, BadRequestsAreRefusedAndLostBuffersComeBackSilent) {
    AudioMixer m;
    EXPECT_EQ(m.CreateBuffer(Format(3, 44100, 8), 100), 0u);
    EXPECT_EQ(m.CreateBuffer(Format(1, 44100, 12), 100), 0u);
    EXPECT_EQ(m.CreateBuffer(Format(1, 50, 8), 100), 0u);
    EXPECT_EQ(m.CreateBuffer(Format(1, 44100, 8), 0), 0u);
    EXPECT_EQ(m.CreateBuffer(Format(1, 44100, 8), AudioMixer::kMaxBufferBytes + 1), 0u);
    // Mono 16-bit has a block of 2, so the 3 contradicts the other fields.
    PcmFormat odd = Format(1, 44100, 16);
    odd.blockAlign = 3;
    EXPECT_EQ(m.CreateBuffer(odd, 100), 0u);

    const auto id = Loaded(m, Format(1, 44100, 8), std::vector<std::uint8_t>(100, 200));
    const std::uint8_t byte = 1;
    EXPECT_EQ(m.Write(id, 100, &byte, 1), platform::BufferResult::Invalid);
    EXPECT_EQ(m.Write(id, 99, &byte, 2), platform::BufferResult::Invalid);
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a bounds check on the plain sum would let this
    // write through.
    EXPECT_EQ(m.Write(id, 0xFFFFFFFFu, &byte, 2), platform::BufferResult::Invalid);
    m.Play(id, true);
    m.LoseAllBuffers();
    // The comparison is exact: loss also clears the playing and looping bits.
    EXPECT_EQ(m.Status(id), platform::kBufferLost);
    EXPECT_EQ(m.Play(id, true), platform::BufferResult::Lost);
    EXPECT_EQ(m.Write(id, 0, &byte, 1), platform::BufferResult::Lost);
    // Restoring does not resume playback: the status is 0 afterwards, so the buffer has to be
    // filled and played again.
    EXPECT_TRUE(m.Restore(id));
    EXPECT_EQ(m.Status(id), 0u);
    std::uint8_t first = 0;
    m.Read(id, 0, &first, 1);
    EXPECT_EQ(first, 128);  // what it held is gone

    // An id names nothing in another mixer, even once its own is gone.
    std::uint32_t kept = 0;
    {
        AudioMixer other;
        kept = Loaded(other, Format(1, 44100, 8), std::vector<std::uint8_t>(10, 1));
    }
    AudioMixer fresh;
    // Status answers 0 for an unknown id, the same as for a restored buffer that is not playing;
    // Play is what tells them apart.
    EXPECT_EQ(fresh.Status(kept), 0u);
    EXPECT_EQ(fresh.Play(kept, false), platform::BufferResult::Invalid);
}

// ---- the headless output ----

class HeadlessAudioTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    // The clock belongs to the fixture, so it is taken out of use before the fixture is destroyed.
    void TearDown() override { platform::SetClock(nullptr); }
    platform::FakeClock clock{5000};
};

TEST_F(HeadlessAudioTest, TheClockDecidesHowMuchIsMixed) {
    platform::HeadlessAudio audio;
    ASSERT_TRUE(audio.Open());
    audio.Sync();
    // 16 ms is 705.6 frames. Rounding each step down would give 60 * 705 = 42,300 instead of
    // 42,336, so the fraction has to carry over between calls.
    for (int frame = 0; frame < 60; ++frame) {
        clock.Advance(16);
        audio.Sync();
    }
    EXPECT_EQ(audio.FramesMixed(), 960u * 441 / 10);  // no frame lost to rounding
    clock.Advance(40);
    audio.Mixer().PlayingBufferCount();  // any use of the mixer catches up
    EXPECT_EQ(audio.FramesMixed(), 1000u * 441 / 10);
}

TEST_F(HeadlessAudioTest, ASoundIsHeardFromTheMomentItWasPlayed) {
    platform::HeadlessAudio audio;
    audio.Open();
    audio.Sync();
    clock.Advance(100);
    // Asking for the mixer after the clock has moved first mixes the 100 ms gone by, 4,410 silent
    // frames, so the new sound cannot start in the past.
    platform::AudioMixer& m = audio.Mixer();
    const auto id = m.CreateBuffer(Format(1, 44100, 8), 441);
    // 441 bytes of 8-bit mono last 10 ms, and 255 is far from the silent 128, so each of its
    // frames is non-zero.
    const std::vector<std::uint8_t> loud(441, 255);
    m.Write(id, 0, loud.data(), 441);
    const std::uint64_t start = audio.FramesMixed();
    EXPECT_EQ(start, 4410u);
    m.Play(id, false);
    clock.Advance(100);
    audio.Sync();
    std::vector<std::int16_t> out;
    ASSERT_TRUE(audio.Output(0, audio.FramesMixed(), &out));
    for (std::uint64_t f = 0; f < audio.FramesMixed(); ++f) {
        const bool sounding = f >= start && f < start + 441;
        ASSERT_EQ(out[2 * f] != 0, sounding) << "frame " << f;
    }
    // The first frame asked for exists but the second does not, and the whole request is refused.
    EXPECT_FALSE(audio.Output(audio.FramesMixed() - 1, 2, &out));  // not mixed yet
}

TEST_F(HeadlessAudioTest, AClockThatJumpsOrGoesBackIsTakenAsItComes) {
    platform::HeadlessAudio audio;
    audio.keepFrames = 44100;
    audio.Open();
    audio.Sync();
    clock.Advance(3000);  // a stall: only the last second is kept
    audio.Sync();
    EXPECT_EQ(audio.FramesMixed(), 3u * 44100);
    // 3,000 ms give 132,300 frames, and keeping 44,100 of them leaves 88,200 as the first that can
    // still be read.
    EXPECT_EQ(audio.FirstKeptFrame(), 2u * 44100);
    std::vector<std::int16_t> out;
    EXPECT_FALSE(audio.Output(0, 10, &out));
    EXPECT_TRUE(audio.Output(2u * 44100, 44100, &out));
    platform::FakeClock other(0);  // another clock, behind the first
    platform::SetClock(&other);
    // This Sync sees the time drop from 8,000 to 0 and adds no frames; the next one counts 10 ms
    // from there, which is 441 frames.
    audio.Sync();
    other.Advance(10);
    audio.Sync();
    EXPECT_EQ(audio.FramesMixed(), 3u * 44100 + 441);
    // Locals are destroyed in reverse order, so the other clock goes before audio does; the
    // fixture's clock is put back first.
    platform::SetClock(&clock);

    platform::HeadlessAudio broken;
    broken.failOpen = true;
    EXPECT_FALSE(broken.Open());
    // A failed Open must not leave a state that a second call takes for open.
    EXPECT_FALSE(broken.Open());
}

}  // namespace
