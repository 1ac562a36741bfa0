// Standard MIDI Files: what the check lets through to the synthesiser, and a
// piece played into the mixer: its tick follows the samples rendered, it
// stops at once, goes on from where it stopped and repeats when told.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/AudioMixer.h"
#include "engine/platform/MidiPiece.h"
#include "engine/platform/StandardMidiFile.h"
#include "support/SoundBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::MidiTrack;
using testsupport::Smf;

TEST(StandardMidiFile, OnlyFilesThatReadWholeAreAccepted) {
    const Bytes good = testsupport::Melody(4);
    platform::MidiFileInfo info;
    std::string why;
    ASSERT_TRUE(platform::CheckStandardMidiFile(good, &info, &why)) << why;
    EXPECT_EQ(info.format, 0);
    EXPECT_EQ(info.tracks, 1);
    EXPECT_EQ(info.division, 480);
    // Four beats of 480 ticks each, 1920 in all.
    EXPECT_EQ(info.lastTick, 4u * 480);

    // Overwrites bytes of a copy without changing its length. In the good file the header's length
    // is at 4, the format at 8, the track count at 10 and the division at 12; the first track's
    // length is at 18.
    auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = good;
        std::size_t i = at;
        for (std::uint8_t v : bytes) b[i++] = v;
        return b;
    };
    // Wraps the given events in a file with a single track. With end set to false the closing
    // event is left out, for cases that write their own or whose fault is the lack of one.
    auto track = [](const std::function<void(MidiTrack&)>& events, bool end = true) {
        MidiTrack t;
        events(t);
        if (end) t.End();
        return Smf({t}, 0);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    // Numbers are big-endian: the bytes 1, 44 make 256 + 44 = 300 tracks. A division with its top
    // bit set, as in 0xE7, means SMPTE frames instead of ticks per beat. A data byte must stay
    // below 0x80, so 0xC0 after a note-on is refused. Running status may repeat a channel
    // message's status byte, but a meta event in between cancels it. A delta holds 7 bits a byte
    // and at most four bytes, so 0xFFFFFFFF would need a fifth.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"a header cut short", Bytes(good.begin(), good.begin() + 13), false},
        {"not MThd", patched(0, {'R', 'I', 'F', 'F'}), false},
        {"a header of 7 bytes", patched(4, {0, 0, 0, 7}), false},
        {"format 2", patched(8, {0, 2}), false},
        {"no tracks", patched(10, {0, 0}), false},
        {"more tracks than there are", patched(8, {0, 1, 0, 2}), false},
        {"a format 0 file of two tracks", Smf({MidiTrack().End(), MidiTrack().End()}, 0), false},
        {"300 tracks", patched(8, {0, 1, 1, 44}), false},
        {"SMPTE timing", patched(12, {0xE7, 0x28}), false},
        {"division 0", patched(12, {0, 0}), false},
        {"a track that runs past the file", patched(18, {0, 0, 0x10, 0}), false},
        {"a track cut short", Bytes(good.begin(), good.end() - 2), false},
        {"running status first", track([](MidiTrack& t) { t.Event(0, {60, 100}); }), false},
        {"running status after a channel message",
         track([](MidiTrack& t) { t.Event(0, {0x90, 60, 100}).Event(10, {62, 100}); }), true},
        {"running status after a meta event",
         track([](MidiTrack& t) { t.Event(0, {0x90, 60, 100}).Event(0, {0xFF, 0x01, 0x00}).Event(0, {62, 1}); }),
         false},
        {"a data byte above 127", track([](MidiTrack& t) { t.Event(0, {0x90, 0xC0, 100}); }), false},
        {"a program change has one data byte", track([](MidiTrack& t) { t.Event(0, {0xC0, 5}); }), true},
        {"a tempo of two bytes", track([](MidiTrack& t) { t.Event(0, {0xFF, 0x51, 0x02, 1, 2}); }), false},
        {"a tempo of 0", track([](MidiTrack& t) { t.Event(0, {0xFF, 0x51, 0x03, 0, 0, 0}); }), false},
        {"a key signature of three bytes", track([](MidiTrack& t) { t.Event(0, {0xFF, 0x59, 0x03, 0, 0, 0}); }),
         false},
        {"a text of any length", track([](MidiTrack& t) { t.Event(0, {0xFF, 0x01, 0x03, 'a', 'b', 'c'}); }), true},
        {"a meta event past its track", track([](MidiTrack& t) { t.Event(0, {0xFF, 0x01, 0x7F}); }, false), false},
        {"a system exclusive past its track", track([](MidiTrack& t) { t.Event(0, {0xF0, 0x40, 1}); }, false),
         false},
        {"a song position pointer", track([](MidiTrack& t) { t.Event(0, {0xF2, 0, 0}); }), false},
        {"a delta of five bytes", track([](MidiTrack& t) { t.Event(0, {0x90, 60, 1}).Event(0xFFFFFFFF, {}); }, false),
         false},
        {"no end of track", track([](MidiTrack& t) { t.Event(0, {0x90, 60, 100}); }, false), false},
        {"bytes after the end of track",
         track([](MidiTrack& t) { t.End().Event(0, {0x90, 60, 100}); }, false), false},
        {"a track that runs too long",
         track([](MidiTrack& t) {
             // Each delta is the largest that four bytes can hold, so no single event is at fault,
             // only the sum: eight make 2147483640, just within a signed 32-bit number, and the
             // ninth goes past it.
             for (int i = 0; i < 9; ++i) t.Event(0x0FFFFFFF, {0xFF, 0x01, 0x00});
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::CheckStandardMidiFile(c.bytes, nullptr, &why), c.ok) << why;
    }

    // Chunks of other kinds are skipped on the way to the tracks.
    Bytes withOther(good.begin(), good.begin() + 14);
    // The extra chunk goes between the 14-byte header and the first track. Its length of 3 is odd
    // and no padding byte follows, so a reader that rounded lengths up would miss the track.
    testsupport::PutTag(withOther, "XFIH");
    testsupport::PutBe(withOther, 3, 4);
    withOther.insert(withOther.end(), {1, 2, 3});
    withOther.insert(withOther.end(), good.begin() + 14, good.end());
    EXPECT_TRUE(platform::CheckStandardMidiFile(withOther, &info, &why)) << why;
    // The tick count is unchanged, which shows that the track behind the extra chunk was really
    // read.
    EXPECT_EQ(info.lastTick, 4u * 480);
}

class MidiPieceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so machines without a bank report
        // these tests as skipped, not failed.
        if (!platform::MidiPiece::HasSoundFont()) GTEST_SKIP() << "no General MIDI bank installed";
    }
    // The piece, added to the mixer.
    std::uint32_t Add(const Bytes& smf) {
        std::string why;
        auto piece = platform::MidiPiece::Load(smf, &why);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(piece, nullptr) << why;
        // The mixer owns the piece from here on; the tests reach it only through the id, by way of
        // With.
        return mixer.AddSource(std::move(piece));
    }
    template <class F>
    void With(std::uint32_t id, F&& f) {
        // A false result, where the mixer did not run f on such a piece, fails the test, so checks
        // inside f cannot be passed over in silence.
        ASSERT_TRUE(mixer.WithSource<platform::MidiPiece>(id, std::forward<F>(f)));
    }
    // The loudness (root mean square, full scale 32767) of the next frames.
    double Loudness(std::uint32_t frames) {
        // Two samples a frame, left and right. Rendering is also what moves the pieces forward, so
        // these calls serve as the tests' clock: 44100 frames are one second, and some calls are
        // made only to let time pass.
        std::vector<std::int16_t> out(2 * frames);
        mixer.Render(out.data(), frames);
        double sum = 0;
        for (std::int16_t s : out) sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(out.size()));
    }
    platform::AudioMixer mixer;
};

TEST_F(MidiPieceTest, APieceThatIsNotAFileIsRefused) {
    std::string why;
    // The right tag with nothing behind it: Load must return null and give a reason.
    EXPECT_EQ(platform::MidiPiece::Load(Bytes{'M', 'T', 'h', 'd'}, &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST_F(MidiPieceTest, ItsTickFollowsTheSamplesAndItStopsAtOnce) {
    const std::uint32_t id = Add(testsupport::Melody(8));
    EXPECT_EQ(Loudness(4410), 0);  // not started
    With(id, [](platform::MidiPiece& p) {
        EXPECT_EQ(p.LastTick(), 8u * 480);
        p.Play();
        EXPECT_TRUE(p.IsPlaying());
    });
    EXPECT_GT(Loudness(22050), 100);
    // Half a second at 120 beats a minute: one beat.
    With(id, [](platform::MidiPiece& p) { EXPECT_NEAR(p.Tick(), 480, 8); });
    With(id, [](platform::MidiPiece& p) { p.Stop(); });
    // Stopping must silence notes that are still sounding, not let them fade; a trace below one
    // step of the 16-bit scale is allowed.
    EXPECT_LT(Loudness(4410), 1.0);
    std::uint32_t stoppedAt = 0;
    With(id, [&](platform::MidiPiece& p) {
        EXPECT_FALSE(p.IsPlaying());
        stoppedAt = p.Tick();
        p.Play();
    });
    Loudness(22050);
    // Play after Stop goes on from the stopped tick: another half second adds one more beat. The
    // margin of 8 ticks is about 8 milliseconds at this tempo.
    With(id, [&](platform::MidiPiece& p) { EXPECT_NEAR(p.Tick(), stoppedAt + 480, 8); });
    // A seek counts at once, before the synthesiser has made it.
    With(id, [](platform::MidiPiece& p) {
        p.Stop();
        EXPECT_TRUE(p.Seek(960));
        EXPECT_EQ(p.Tick(), 960u);
        // The last tick is 3840, and a seek to 3841, one past it, is refused.
        EXPECT_FALSE(p.Seek(8u * 480 + 1));
    });
}

TEST_F(MidiPieceTest, APieceRepeatsAsOftenAsToldAndItsGainScalesIt) {
    const std::uint32_t once = Add(testsupport::Melody(2));
    const std::uint32_t twice = Add(testsupport::Melody(2));
    With(once, [](platform::MidiPiece& p) { p.Play(); });
    With(twice, [](platform::MidiPiece& p) {
        // Counts the repeats after the first time through, so 1 means that the piece is heard
        // twice.
        p.SetRepeats(1);
        p.Play();
    });
    // Two beats are a second: half-way through the second, only the repeat plays.
    Loudness(44100 + 22050);
    bool oncePlaying = true;
    // The single piece counts as finished if it has stopped or if its tick has reached the end, so
    // the test does not depend on which of the two comes first.
    With(once, [&](platform::MidiPiece& p) { oncePlaying = p.IsPlaying() && p.Tick() < p.LastTick(); });
    EXPECT_FALSE(oncePlaying);
    With(twice, [](platform::MidiPiece& p) {
        EXPECT_TRUE(p.IsPlaying());
        EXPECT_LT(p.Tick(), p.LastTick());
    });
    // The first piece is over, so what is heard here comes from the repeat.
    EXPECT_GT(Loudness(11025), 100);

    // Both are removed so that the loudness measured next belongs to one piece alone.
    mixer.RemoveSource(once);
    mixer.RemoveSource(twice);
    const std::uint32_t quiet = Add(testsupport::Melody(2));
    With(quiet, [](platform::MidiPiece& p) {
        p.SetGain(0.5);
        p.Play();
    });
    const double half = Loudness(22050);
    const std::uint32_t full = Add(testsupport::Melody(2));
    // The half-gain piece must go before the full one is rendered, or both would be in the second
    // measurement.
    mixer.RemoveSource(quiet);
    With(full, [](platform::MidiPiece& p) { p.Play(); });
    // Both measurements cover the first half second of the same melody, so their ratio is the
    // ratio of the gains, 0.5 to 1.
    EXPECT_NEAR(half / Loudness(22050), 0.5, 0.05);
    With(full, [](platform::MidiPiece& p) {
        p.SetGain(50);
        // A gain above the limit is held at 10 and not refused.
        EXPECT_EQ(p.Gain(), 10.0);
    });
}

}  // namespace
