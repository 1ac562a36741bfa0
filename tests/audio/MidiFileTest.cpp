// A MidiFile on the headless output: play, pause and stop by the piece's
// tick; a resume that goes on as if there had been no pause; repeats,
// volume, the save record, and pieces that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/platform/FatalSink.h"
#include "engine/platform/MidiPiece.h"
#include "tests/audio/AudioFixture.h"

namespace {

using namespace audio_test;

// 120 beats a minute: a beat is half a second, 22,050 output frames.
constexpr std::uint64_t kBeat = 22050;

// Four notes, a four-beat rest, four notes: 12 beats.
Bytes WithARest() {
    testsupport::MidiTrack t;
    t.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    t.Event(0, {0xC0, 0});
    std::uint32_t wait = 0;
    for (int i = 0; i < 8; ++i) {
        const auto pitch = static_cast<std::uint8_t>(60 + 2 * i);
        t.Event(wait, {0x90, pitch, 100});
        t.Event(240, {0x80, pitch, 0});
        wait = i == 3 ? 240 + 4 * 480 : 240;
    }
    t.End(240);
    return testsupport::Smf({t}, 0);
}

class MidiFileTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        if (!platform::MidiPiece::HasSoundFont()) GTEST_SKIP() << "no General MIDI bank installed";
        Resource("midi", "TUNE", testsupport::Melody(16));
        Resource("midi", "SHORT", testsupport::Melody(2));
        Resource("midi", "REST", WithARest());
        Resource("midi", "BAD", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'j', 'u', 'n', 'k'});
    }
    MidiFile* Make(const char* file, std::uint8_t loop = 0, const char* name = "music") {
        auto* m = new MidiFile(name, file, loop);
        level.AddMidiFile(m);
        return m;
    }
    double Loudness(std::uint64_t from, std::uint64_t frames) {
        const auto out = Output(from, frames);
        double sum = 0;
        for (std::int16_t s : out) sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(out.size()));
    }
    // Mixes that much and answers how loud it was.
    double Play(std::uint64_t frames) {
        const std::uint64_t from = audio->FramesMixed();
        Mix(frames);
        return Loudness(from, frames);
    }
};

TEST_F(MidiFileTest, PlayPauseAndStopFollowThePiecesTick) {
    MidiFile* m = Make("TUNE");
    ASSERT_TRUE(m->HasPiece());
    EXPECT_EQ(m->LastTick(), 16u * 480);
    EXPECT_EQ(Play(kBeat), 0);
    m->Play();
    EXPECT_TRUE(m->WantsToPlay());
    EXPECT_TRUE(m->IsPlaying());
    EXPECT_GT(Play(2 * kBeat), 100);
    EXPECT_NEAR(m->Tick(), 960, 8);
    m->Play();  // playing already: it goes on
    Mix(kBeat);
    EXPECT_NEAR(m->Tick(), 1440, 8);
    m->Pause();
    EXPECT_FALSE(m->WantsToPlay());
    EXPECT_FALSE(m->IsPlaying());
    const std::uint32_t paused = m->Tick();
    EXPECT_EQ(m->StartTick(), paused);
    EXPECT_LT(Play(2 * kBeat), 1.0);
    EXPECT_EQ(m->Tick(), paused);
    m->Play();
    Mix(kBeat);
    EXPECT_NEAR(m->Tick(), paused + 480, 8);
    m->Stop();
    EXPECT_FALSE(m->WantsToPlay());
    EXPECT_EQ(m->Tick(), 0u);
    EXPECT_EQ(m->StartTick(), 0u);
    m->Play();
    Mix(kBeat);
    EXPECT_NEAR(m->Tick(), 480, 8);
}

// The stereo frames of b that best match a, within `slack` frames of `at`:
// the largest sample difference there.
int SmallestDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::int64_t at,
                       std::int64_t slack) {
    int best = 1 << 20;
    for (std::int64_t shift = -slack; shift <= slack; ++shift) {
        int worst = 0;
        for (std::size_t i = 0; i < a.size() && worst < best; ++i) {
            const std::int64_t j = static_cast<std::int64_t>(i) + 2 * (at + shift);
            if (j < 0 || j >= static_cast<std::int64_t>(b.size())) {
                worst = 1 << 20;
                break;
            }
            worst = std::max(worst, std::abs(a[i] - b[static_cast<std::size_t>(j)]));
        }
        best = std::min(best, worst);
    }
    return best;
}

TEST_F(MidiFileTest, AResumeGoesOnAsIfThereHadBeenNoPause) {
    // Uninterrupted: the first note after the rest (beat 8, held a quarter
    // of a beat). Later notes may fall a synthesiser block apart, so each is
    // compared on its own.
    MidiFile* whole = Make("REST");
    const std::uint64_t wholeStart = audio->FramesMixed();
    whole->Play();
    Mix(10 * kBeat);
    const auto after = Output(wholeStart + 8 * kBeat, kBeat * 9 / 10);
    whole->Stop();
    ASSERT_GT(Loudness(wholeStart + 8 * kBeat, 2 * kBeat), 100);

    // Paused in the rest for three seconds, then resumed.
    MidiFile* paused = Make("REST", 0, "again");
    paused->Play();
    Mix(6 * kBeat + kBeat / 2);
    paused->Pause();
    Mix(6 * kBeat);
    const std::uint64_t resumed = audio->FramesMixed();
    paused->Play();
    Mix(4 * kBeat);
    const auto heard = Output(resumed, 4 * kBeat);
    // The piece picks up at its tick: the notes after the rest come 1.5 beats
    // after the resume, as they came 1.5 beats after that point without it.
    EXPECT_LT(SmallestDifference(after, heard, static_cast<std::int64_t>(kBeat + kBeat / 2), 128), 40);
    // Half a beat off, the same comparison tells them apart.
    EXPECT_GT(SmallestDifference(after, heard, static_cast<std::int64_t>(kBeat), 128), 300);
}

TEST_F(MidiFileTest, ALoopingPieceRepeatsAndVolumeIsClampedAndCapped) {
    MidiFile* once = Make("SHORT");
    MidiFile* looped = Make("SHORT", 1, "looped");
    once->Play();
    looped->Play();
    Mix(3 * kBeat);  // past the end of its two beats
    EXPECT_LT(looped->Tick(), looped->LastTick());
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_GE(once->Tick(), once->LastTick());

    looped->SetVolume(6000);
    EXPECT_EQ(looped->GetVolume(), 5000);
    EXPECT_DOUBLE_EQ(looped->Gain(), 10.0);  // heard at most 20 dB up
    looped->SetVolume(-6000);
    EXPECT_EQ(looped->GetVolume(), -5000);
    EXPECT_NEAR(looped->Gain(), std::pow(10.0, -2.5), 1e-9);
    MidiFile silent;
    silent.SetVolume(1000);
    EXPECT_EQ(silent.GetVolume(), 0);  // without a piece nothing is set
    silent.Play();
    EXPECT_TRUE(silent.WantsToPlay());
    EXPECT_FALSE(silent.IsPlaying());
}

Bytes Record(std::uint8_t loop, std::uint8_t paused, std::uint32_t id, std::int32_t volume, std::uint8_t playing,
             std::uint32_t resume, const char* file = "TUNE") {
    Bytes b;
    auto text = [&](const char* t) {
        testsupport::PutLe(b, static_cast<std::uint32_t>(std::strlen(t)), 4);
        b.insert(b.end(), t, t + std::strlen(t));
    };
    text("music");
    text(file);
    b.push_back(loop);
    b.push_back(paused);
    testsupport::PutLe(b, id, 4);
    testsupport::PutLe(b, static_cast<std::uint32_t>(volume), 4);
    b.push_back(playing);
    testsupport::PutLe(b, resume, 4);
    return b;
}

TEST_F(MidiFileTest, TheSaveRecordKeepsThePositionAndALoadGoesOnFromIt) {
    MidiFile* m = Make("TUNE");
    m->SetId(4);
    EXPECT_EQ(SaveBytes(*m), Record(0, 0, 4, 0, 0, 0));
    m->Play();
    Mix(3 * kBeat);
    const std::uint32_t at = m->Tick();
    const Bytes saved = SaveBytes(*m);
    EXPECT_EQ(saved, Record(0, 0, 4, 0, 1, at));
    m->Stop();

    MidiFile loaded;
    loaded.Load(*ReaderOver(saved));
    EXPECT_TRUE(loaded.IsPlaying());
    EXPECT_EQ(loaded.Tick(), at);
    EXPECT_EQ(SaveBytes(loaded), saved);
    Mix(kBeat);
    EXPECT_NEAR(loaded.Tick(), at + 480, 8);
    EXPECT_DOUBLE_EQ(loaded.Gain(), 1.0);  // a volume of 0 is not applied

    // A piece paused by a focus loss plays again and loses its mark; a
    // looping one still repeats; a volume is applied.
    MidiFile resumed;
    resumed.Load(*ReaderOver(Record(1, 1, 5, -2000, 0, 480, "SHORT")));
    EXPECT_TRUE(resumed.IsPlaying());
    EXPECT_FALSE(resumed.IsPaused());
    EXPECT_TRUE(resumed.IsLooping());
    EXPECT_NEAR(resumed.Gain(), 0.1, 1e-9);
    Mix(3 * kBeat);
    EXPECT_TRUE(resumed.IsPlaying());
    EXPECT_LT(resumed.Tick(), resumed.LastTick());

    // A position at or past the end is no place to go on from.
    MidiFile late;
    late.Load(*ReaderOver(Record(0, 0, 6, 0, 1, 999999)));
    EXPECT_EQ(late.StartTick(), 0u);
    EXPECT_LT(late.Tick(), 480u);
}

TEST_F(MidiFileTest, APieceThatCannotBeReadEndsTheProgramWhenMadeAndIsSilentWhenLoaded) {
    for (const char* file : {"BAD", "NOSUCHPIECE"}) {
        SCOPED_TRACE(file);
        try {
            MidiFile m("music", file, 0);
            FAIL() << "no fatal error";
        } catch (const platform::FatalErrorRaised& e) {
            EXPECT_EQ(e.caption(), "Exit error.");
            EXPECT_EQ(e.text(), std::string("The MIDI file ") + file + " does not exist or its format is not supported.");
        }
        MidiFile loaded;
        auto in = ReaderOver(Record(0, 0, 1, 0, 1, 100, file));
        loaded.Load(*in);
        EXPECT_FALSE(in->Failed());
        EXPECT_FALSE(loaded.HasPiece());
        EXPECT_TRUE(loaded.WantsToPlay());
        EXPECT_FALSE(loaded.IsPlaying());
    }
    const Bytes good = Record(0, 0, 1, 0, 1, 100);
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        MidiFile t;
        auto in = ReaderOver(Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        t.Load(*in);
        EXPECT_TRUE(in->Failed()) << cut;
    }
}

TEST_F(MidiFileTest, PausingAllSoundsPausesPiecesAndAFinishedPieceThatShouldPlayStartsAgain) {
    MidiFile* m = Make("TUNE");
    MidiFile* idle = Make("SHORT", 0, "idle");
    m->Play();
    Mix(kBeat);
    PauseAllSounds(false);
    PauseAllSounds(false);
    EXPECT_TRUE(m->IsPaused());
    EXPECT_FALSE(idle->IsPaused());
    EXPECT_FALSE(m->IsPlaying());
    PauseAllSounds(true);
    EXPECT_TRUE(m->IsPlaying());
    EXPECT_FALSE(m->IsPaused());
    EXPECT_FALSE(idle->IsPlaying());
    m->Stop();

    // Played through: still flagged as playing, so the display switch starts it again.
    idle->Play();
    Mix(8 * kBeat);
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_TRUE(idle->WantsToPlay());
    RestartStoppedMidiFiles();
    EXPECT_TRUE(idle->IsPlaying());
    EXPECT_GT(Play(kBeat), 100);
    EXPECT_NEAR(idle->Tick(), 480, 8);
}

}  // namespace
