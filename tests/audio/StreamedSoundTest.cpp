// A StreamedSound on the headless output: two seconds in halves, refilled
// as the cursor leaves them; looping data; the end of data that does not
// loop; a lost buffer; and a save taken mid-play.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/EngineGlobals.h"
#include "engine/platform/AudioMixer.h"
#include "support/TempDir.h"
#include "tests/audio/AudioFixture.h"

namespace {

using namespace audio_test;

class StreamedSoundTest : public AudioTest {
protected:
    // A stream of the level over `data` (8-bit mono at 22,050 Hz: a buffer of
    // 44,100 bytes in halves of 22,050, two output frames a byte).
    StreamedSound* Make(const Bytes& data, std::uint8_t loop, const char* name = "music") {
        Resource("WAVE", name, testsupport::Wave(data));
        auto* s = new StreamedSound(name, name, loop);
        level.AddStreamedSound(s);
        return s;
    }
    static Bytes Buffer(const SoundBase& s) {
        Bytes b(s.BufferBytes());
        GetSoundDevice().Mixer()->Read(s.GetBufferId(), 0, b.data(), static_cast<std::uint32_t>(b.size()));
        return b;
    }
    // data[from, from + n), from the start again past its end when looping.
    static Bytes Stretch(const Bytes& data, std::size_t from, std::size_t n, bool loop = false) {
        Bytes b;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = from + i;
            b.push_back(loop ? data[at % data.size()] : at < data.size() ? data[at] : 128);
        }
        return b;
    }
    static Bytes Part(const Bytes& b, std::size_t from, std::size_t n) {
        return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
    }
    // Moves the cursor on by that many bytes and runs one refill step.
    void Advance(StreamedSound* s, std::uint32_t bytes) {
        Mix(2ull * bytes);
        s->Update();
    }
};

TEST_F(StreamedSoundTest, TheHalfTheCursorLeftIsRefilledWithTheNextSecond) {
    const Bytes data = testsupport::Signal(5 * 22050);
    StreamedSound* s = Make(data, 0);
    ASSERT_EQ(s->BufferBytes(), 44100u);
    EXPECT_EQ(s->GetHalfSize(), 22050u);
    EXPECT_EQ(Buffer(*s), Stretch(data, 0, 44100));
    EXPECT_EQ(s->Staging(), Buffer(*s));
    EXPECT_EQ(s->GetDataPosition(), 44100u);
    s->Play();
    Advance(s, 20000);
    EXPECT_EQ(Buffer(*s), Stretch(data, 0, 44100));
    EXPECT_EQ(s->GetLastCursor(), 20000u);
    Advance(s, 3000);  // 20,000 to 23,000: into the second half
    EXPECT_EQ(Part(Buffer(*s), 0, 22050), Stretch(data, 44100, 22050));
    EXPECT_EQ(Part(Buffer(*s), 22050, 22050), Stretch(data, 22050, 22050));
    Advance(s, 20000);
    Advance(s, 2100);  // 43,000 to 1,000: round to the first half
    EXPECT_EQ(s->PlayCursor(), 1000u);
    EXPECT_EQ(Part(Buffer(*s), 22050, 22050), Stretch(data, 66150, 22050));
    EXPECT_EQ(s->Staging(), Buffer(*s));
    EXPECT_EQ(s->GetDataPosition(), 88200u);
}

TEST_F(StreamedSoundTest, LoopingDataStartsAgainAsOftenAsAHalfNeeds) {
    // Data that ends 5,000 bytes into the first refill.
    const Bytes data = testsupport::Signal(44100 + 5000);
    StreamedSound* s = Make(data, 1);
    s->Play();
    Advance(s, 23000);
    EXPECT_EQ(Part(Buffer(*s), 0, 22050), Stretch(data, 44100, 22050, true));
    EXPECT_EQ(s->GetDataPosition(), 17050u);
    // Data shorter than a half fills the buffer and every half by looping.
    const Bytes shortData = testsupport::Signal(3000, 9);
    StreamedSound* t = Make(shortData, 1, "short");
    EXPECT_EQ(Buffer(*t), Stretch(shortData, 0, 44100, true));
    t->Play();
    Advance(t, 23000);
    EXPECT_EQ(Part(Buffer(*t), 0, 22050), Stretch(shortData, 44100, 22050, true));
    EXPECT_FALSE(t->IsEnding());
}

TEST_F(StreamedSoundTest, ALoopingFileCutShortWhilePlayingFillsWithSilence) {
    TempDir dir;
    struct Folder {
        String kept = MusicFolder;
        ~Folder() { MusicFolder = kept; }
    } folder;
    MusicFolder = (dir.path() + "/").c_str();
    const Bytes data = testsupport::Signal(30000, 2);
    dir.Write("song.wav", testsupport::Wave(data));
    auto* s = new StreamedSound("song", "song.wav", 1);
    level.AddStreamedSound(s);
    ASSERT_TRUE(s->HasBuffer());
    s->Play();
    // The file loses its data under the open stream: the next refill reads
    // nothing from the start again, and must not keep trying.
    std::filesystem::resize_file(dir.path() + "/song.wav", 44);
    Advance(s, 23000);
    // What the file's reads still held may come first; the rest is silence.
    EXPECT_EQ(Part(Buffer(*s), 12050, 10000), Bytes(10000, 128));
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(StreamedSoundTest, DataThatDoesNotLoopIsPlayedToItsEndThenTheStreamStopsAndRewinds) {
    struct Case {
        const char* what;
        std::size_t bytes;
    };
    for (const Case& c : {Case{"ending within the first half of a refill", 44100 + 5000},
                          Case{"ending within the second half", 3 * 22050 + 7000},
                          Case{"shorter than the buffer", 30000}}) {
        SCOPED_TRACE(c.what);
        const Bytes data = testsupport::Signal(c.bytes, 5);
        StreamedSound* s = Make(data, 0);
        s->Play();
        const std::uint64_t from = audio->FramesMixed();
        // One refill step per frame of the game (706 output frames).
        int passes = 0;
        while (s->IsPlaying() && passes < 1000) {
            Advance(s, 353);
            ++passes;
        }
        ASSERT_FALSE(s->IsPlaying());
        const auto heard = Output(from, audio->FramesMixed() - from);
        std::uint64_t last = 0;
        for (std::uint64_t f = 0; 2 * f < heard.size(); ++f)
            if (heard[2 * f] != 0) last = f;
        // Every byte was heard, and the stream stopped within a pass of its end.
        EXPECT_GE(last, 2 * (c.bytes - 1) - 2);
        EXPECT_LT(audio->FramesMixed() - from, 2 * c.bytes + 2 * 353 + 2);
        EXPECT_EQ(Buffer(*s), Stretch(data, 0, 44100));
        EXPECT_EQ(s->GetStartPosition(), 0u);
        EXPECT_EQ(s->PlayCursor(), 0u);
        s->Play();
        const std::uint64_t again = audio->FramesMixed();
        Mix(4);
        EXPECT_EQ(AsByte(Output(again, 1)[0]), data[0]);
        s->Stop();
    }
}

TEST_F(StreamedSoundTest, StopRewindsAndALostBufferIsRefilledFromStaging) {
    const Bytes data = testsupport::Signal(5 * 22050);
    StreamedSound* s = Make(data, 0);
    s->Play();
    Advance(s, 23000);
    const Bytes before = Buffer(*s);
    GetSoundDevice().Mixer()->LoseAllBuffers();
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(Buffer(*s), before);
    GetSoundDevice().Mixer()->LoseAllBuffers();
    PauseAllSounds(true);
    EXPECT_EQ(Buffer(*s), before);
    s->Stop();
    EXPECT_EQ(Buffer(*s), Stretch(data, 0, 44100));
    EXPECT_EQ(s->GetDataPosition(), 44100u);
    EXPECT_EQ(s->GetLastCursor(), 0u);
}

TEST_F(StreamedSoundTest, ASaveMidPlayLoadsIntoTheBufferItHadAndSavesTheSame) {
    struct Case {
        const char* what;
        std::size_t bytes;
        std::uint8_t loop;
        std::uint32_t playFor;
    };
    for (const Case& c : {Case{"steady", 5 * 22050, 0, 30000}, Case{"looping past its data", 50000, 1, 70000},
                          Case{"ending", 44100 + 5000, 0, 30000}, Case{"just begun", 5 * 22050, 0, 100}}) {
        SCOPED_TRACE(c.what);
        const Bytes data = testsupport::Signal(c.bytes, 11);
        StreamedSound* s = Make(data, c.loop);
        s->SetId(3);
        s->Play();
        for (std::uint32_t played = 0; played < c.playFor; played += 353) Advance(s, 353);
        Mix(2 * 100);  // the cursor moves on after the last refill step
        const Bytes saved = SaveBytes(*s);
        const Bytes buffer = Buffer(*s);
        const std::uint32_t cursor = s->PlayCursor();
        s->Stop();

        StreamedSound loaded;
        loaded.Load(*ReaderOver(saved));
        EXPECT_TRUE(loaded.IsPlaying());
        EXPECT_EQ(loaded.PlayCursor(), cursor);
        EXPECT_EQ(Buffer(loaded), buffer);
        EXPECT_EQ(loaded.Staging(), buffer);
        EXPECT_EQ(SaveBytes(loaded), saved);
        loaded.Stop();
    }
}

}  // namespace
