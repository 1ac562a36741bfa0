// Sounds and music in the real game on the play-through harness: the level's
// sounds made by the scene reader, animation and typing sounds at their
// frames, a master map's music through pauses, a save taken mid-play, the
// display switch, a level left, a broken sound device and broken sound data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/SoundDevice.h"
#include "engine/audio/SoundRefs.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Variable.h"
#include "engine/frame/Application.h"
#include "engine/platform/AudioMixer.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/MidiPiece.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "support/SoundBytes.h"
#include "support/TempDir.h"
#include "tests/audio/AudioGame.h"
#include "tests/audio/HeardSounds.h"

namespace {

using namespace audio_test;
using testsupport::Bytes;

// The page the tests' levels are drawn on.
const std::string kPage = R"(
header:
  world: [640, 480]
  scroll_box: [0, 0, 640, 480]
  view: [1024, 768]
)";

const std::string kMusicScene = kPage + R"(
sounds:
  - {name: mclick, file: MOUSECLICK}
  - {kind: midi, name: theme, file: THEME}
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG, music: {kind: midi, name: theme}}
)";

// A sprite whose two-frame animation sounds a click as it starts and as it
// loops (every 62 frames).
const std::string kBlinker = R"(
graphics:
  - index: 0
    name: blinker
    animations:
      - frames: [{bitmap: CURSOR_ARROW, size: [16, 20], delay: 30}, {bitmap: CURSOR_ARROW, size: [16, 20], delay: 30}]
        sound: {name: blip, file: MOUSECLICK}
        replay_on_loop: 1
)";

// The blinker, and a text that types a letter every 100 frames.
const std::string kClickScene = kBlinker + kPage + R"(
sounds:
  - {name: mclick, file: MOUSECLICK}
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG}
sprites:
  - {name: blinker, map: pagemap, graphics: 0, position: [100, 100]}
texts:
  - {name: typed, frame: [80, 70, 944, 400], font: Arial, font_height: 36, text: "abc", effect: 1,
     effect_timing: [100, 0], typing_sound: mclick}
)";

// THEME at 132 beats a minute: output frames a tick, and its bar's rest from
// beat 16 to beat 20.
constexpr double kOutputPerTick = 44100.0 * 60 / (132 * 480);
constexpr std::uint32_t kAfterRest = 20 * 480;

bool HaveBank() { return platform::MidiPiece::HasSoundFont(); }

// Passes until the piece named "theme" is at that tick.
void RunUntilTick(AudioGame& g, std::uint32_t tick, int maxPasses = 2000) {
    for (int i = 0; i < maxPasses && MidiFileRef("theme")->Tick() < tick; ++i) g.Pass();
}

TEST(GameAudio, NoSoundDeviceEndsTheStartUpWithItsMessage) {
    AudioGame g;
    g.Audio().failOpen = true;
    EXPECT_FALSE(g.game.Start());
    ASSERT_EQ(g.game.Video().MessageBoxes().size(), 1u);
    EXPECT_EQ(g.game.Video().MessageBoxes()[0].caption, "Exit error.");
    EXPECT_EQ(g.game.Video().MessageBoxes()[0].text, EngineMessage(kMsgSoundDevice));
}

TEST(GameAudio, ALevelsSoundsAreMadeFromItsSceneNewestFirst) {
    AudioGame g;
    ASSERT_TRUE(g.game.Start());
    g.Enter("Main_Game");
    const char* names[] = {"n1", "n2", "n3", "n4", "s1", "s2", "s3", "s5", "s6", "s7", "mclick", "en1", "en2", "ctick"};
    ASSERT_EQ(CurrentLevel->sounds.GetCount(), std::size(names));
    std::uint32_t id = std::size(names);
    for (node* n = CurrentLevel->sounds.First(); n != CurrentLevel->sounds.End(); n = n->next, --id) {
        auto* s = dynamic_cast<Sound*>(n);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->GetName(), names[id - 1]);
        EXPECT_EQ(s->GetId(), id);
        EXPECT_TRUE(s->HasBuffer()) << s->GetName();
        EXPECT_EQ(s->GetRestartPercent(), 100);
    }
    EXPECT_EQ(FindSoundByName("ctick"), CurrentLevel->sounds.First());
    // Each buffer holds its whole WAVE.
    const Bytes click = WaveSamples("MOUSECLICK");
    Sound* mclick = FindSoundByName("mclick");
    ASSERT_EQ(mclick->BufferBytes(), click.size());
    Bytes held(click.size());
    GetSoundDevice().Mixer()->Read(mclick->GetBufferId(), 0, held.data(), static_cast<std::uint32_t>(held.size()));
    EXPECT_EQ(held, click);
}

TEST(GameAudio, AnimationAndTypingSoundsSoundAtTheFramesThatStartThem) {
    AudioGame g;
    ASSERT_TRUE(g.game.UseSceneSource("story", kClickScene));
    ASSERT_TRUE(g.game.Start());
    const std::uint64_t start = g.Enter("story");
    ASSERT_NE(FindSoundByName("blip"), nullptr);
    ASSERT_NE(FindSoundByName("mclick"), nullptr);
    g.Passes(340);
    const std::uint64_t end = g.Now();
    const Bytes click = WaveSamples("MOUSECLICK");
    const auto onsets = Onsets(g.Audio(), click, start, end);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::vector<long> frames;
    for (std::uint64_t at : onsets) {
        spans.emplace_back(at, at + 2 * click.size());
        // Each starts where a frame of the game starts.
        const double f = static_cast<double>(at - start) / kFrameOutput;
        EXPECT_NEAR(f, std::round(f), 0.01) << at;
        frames.push_back(std::lround(f));
    }
    // The animation sounds in the level's first frame and every 62 frames of
    // its loop (two frames of 31 updates, the first shown at once); the
    // letters come 100 frames apart.
    const std::vector<long> expected = {0, 61, 99, 123, 185, 199, 247, 299, 309, 371};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(g.game.Text("typed")->GetText(), std::string("abc"));
    EXPECT_TRUE(SilentOutside(g.Audio(), start, end, spans));
}

TEST(GameAudio, AMasterMapsMusicPausesWithTheGameAndGoesOnWhereItPaused) {
    if (!HaveBank()) GTEST_SKIP() << "no General MIDI bank installed";
    std::vector<std::int16_t> uninterrupted;
    {
        AudioGame g;
        ASSERT_TRUE(g.game.UseSceneSource("story", kMusicScene));
        ASSERT_TRUE(g.game.Start());
        const std::uint64_t start = g.Enter("story");
        ASSERT_TRUE(MidiFileRef("theme")->IsPlaying());
        RunUntilTick(g, kAfterRest + 480);
        EXPECT_GT(Loudness(g.Audio(), start, 2 * 44100), 100);
        const auto at = start + static_cast<std::uint64_t>(kAfterRest * kOutputPerTick);
        EXPECT_LT(Loudness(g.Audio(), at - 20000, 20000), 5.0);  // the rest's last beat is all but silent
        ASSERT_TRUE(g.Audio().Output(at, 12000, &uninterrupted));
    }
    AudioGame g;
    ASSERT_TRUE(g.game.UseSceneSource("story", kMusicScene));
    ASSERT_TRUE(g.game.Start());
    g.Enter("story");
    RunUntilTick(g, 19 * 480);
    g.game.TapKey(platform::keys::F10);
    MidiFile& theme = *MidiFileRef("theme");
    EXPECT_FALSE(theme.IsPlaying());
    EXPECT_TRUE(theme.IsPaused());
    const std::uint32_t pausedAt = theme.Tick();
    const std::uint64_t pauseFrom = g.Now();
    g.Passes(60);
    EXPECT_LT(Loudness(g.Audio(), pauseFrom, g.Now() - pauseFrom), 1.0);
    EXPECT_EQ(theme.Tick(), pausedAt);
    const std::uint64_t resumed = g.Now();
    g.game.TapKey(platform::keys::F10);
    EXPECT_TRUE(theme.IsPlaying());
    RunUntilTick(g, kAfterRest + 480);
    // The notes after the rest come as long after the resume as they came
    // after that tick without the pause.
    std::vector<std::int16_t> heard;
    const auto expected = resumed + static_cast<std::uint64_t>((kAfterRest - pausedAt) * kOutputPerTick);
    ASSERT_TRUE(g.Audio().Output(expected - 1024, 12000 + 2048, &heard));
    int best = 1 << 20;
    for (std::size_t shift = 0; shift <= 2048; ++shift) {
        int worst = 0;
        for (std::size_t i = 0; i < uninterrupted.size() && worst < best; ++i)
            worst = std::max(worst, std::abs(uninterrupted[i] - heard[i + 2 * shift]));
        best = std::min(best, worst);
    }
    EXPECT_LT(best, 40);
}

TEST(GameAudio, AFocusLossPausesTheMusicAndItsReturnResumesIt) {
    if (!HaveBank()) GTEST_SKIP() << "no General MIDI bank installed";
    AudioGame g;
    ASSERT_TRUE(g.game.UseSceneSource("story", kMusicScene));
    ASSERT_TRUE(g.game.Start());
    g.Enter("story");
    g.Passes(30);
    g.game.Video().PushEvent(platform::WindowEventType::FocusLost);
    g.Pass();
    EXPECT_FALSE(MidiFileRef("theme")->IsPlaying());
    const std::uint64_t lost = g.Now();
    g.Passes(30);
    EXPECT_LT(Loudness(g.Audio(), lost, g.Now() - lost), 1.0);
    g.game.Video().PushEvent(platform::WindowEventType::FocusGained);
    g.Pass();
    EXPECT_TRUE(MidiFileRef("theme")->IsPlaying());
    const std::uint64_t back = g.Now();
    g.Passes(60);
    EXPECT_GT(Loudness(g.Audio(), back, g.Now() - back), 100);
    // Leaving the level silences it.
    g.Enter("instruct1");
    const std::uint64_t left = g.Now();
    g.Passes(30);
    EXPECT_EQ(Loudness(g.Audio(), left, g.Now() - left), 0);
    EXPECT_TRUE(MidiFileRef("theme").IsNull());
}

TEST(GameAudio, ASaveTakenMidPlayLoadsIntoTheSameSoundsAndSavesTheSameBytes) {
    if (!HaveBank()) GTEST_SKIP() << "no General MIDI bank installed";
    // The music, the animation's click and a typing text, all mid-play.
    const std::string scene = kBlinker + kPage + R"(
sounds:
  - {name: mclick, file: MOUSECLICK}
  - {kind: midi, name: theme, file: THEME}
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG, music: {kind: midi, name: theme}}
sprites:
  - {name: blinker, map: pagemap, graphics: 0, position: [100, 100]}
texts:
  - {name: typed, frame: [80, 70, 944, 400], font: Arial, font_height: 36, text: "abc", effect: 1,
     effect_timing: [100, 0], typing_sound: mclick}
)";
    AudioGame g;
    ASSERT_TRUE(g.game.UseSceneSource("story", scene));
    ASSERT_TRUE(g.game.Start());
    g.Enter("story");
    for (int i = 0; i < 100 && !FindSoundByName("blip")->IsPlaying(); ++i) g.Pass();
    ASSERT_TRUE(FindSoundByName("blip")->IsPlaying());
    ASSERT_TRUE(MidiFileRef("theme")->IsPlaying());
    TempDir dir;
    const std::string a = dir / "a.sav", b = dir / "b.sav";
    TheGame->SetSaveRequest(a.c_str());
    TheGame->RunPendingRequests();
    const std::uint32_t tick = MidiFileRef("theme")->Tick();
    const std::uint32_t cursor = FindSoundByName("blip")->PlayCursor();
    ASSERT_GT(cursor, 0u);
    g.Passes(40);  // on to other places
    TheGame->SetLoadRequest(a.c_str());
    TheGame->RunPendingRequests();
    EXPECT_TRUE(g.game.Video().ScriptedDialogs().Errors().empty());
    EXPECT_EQ(MidiFileRef("theme")->Tick(), tick);
    EXPECT_TRUE(MidiFileRef("theme")->IsPlaying());
    EXPECT_TRUE(FindSoundByName("blip")->IsPlaying());
    EXPECT_EQ(FindSoundByName("blip")->PlayCursor(), cursor);
    TheGame->SetSaveRequest(b.c_str());
    TheGame->RunPendingRequests();
    const auto saved = dir.Read("a.sav"), again = dir.Read("b.sav");
    ASSERT_GT(saved.size(), 100u);
    EXPECT_TRUE(again == saved) << "the save after the load differs from the one loaded";
    // The music goes on from the saved tick.
    g.Passes(30);
    EXPECT_NEAR(MidiFileRef("theme")->Tick(), tick + 30 * 0.016 * 132 / 60 * 480, 20);
}

TEST(GameAudio, TheDisplaySwitchStartsAgainAPieceThatPlayedToItsEnd) {
    if (!HaveBank()) GTEST_SKIP() << "no General MIDI bank installed";
    AudioGame g;
    platform::RegisterResource("midi", "SHORTTUNE", testsupport::Melody(2));
    ASSERT_TRUE(g.game.UseSceneSource("story", kPage + R"(
sounds:
  - {kind: midi, name: theme, file: SHORTTUNE}
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG, music: {kind: midi, name: theme}}
)"));
    ASSERT_TRUE(g.game.Start());
    g.Enter("story");
    // Its second, then the synthesiser's release after it.
    MidiFile& theme = *MidiFileRef("theme");
    for (int i = 0; i < 600 && theme.IsPlaying(); ++i) g.Pass();
    EXPECT_FALSE(theme.IsPlaying());
    EXPECT_TRUE(theme.WantsToPlay());
    g.game.TapKey(platform::keys::F12);
    EXPECT_TRUE(theme.IsPlaying());
    EXPECT_LT(theme.Tick(), 480u);
    platform::UnregisterResource("midi", "SHORTTUNE");
}

TEST(GameAudio, BrokenSoundDataGivesSilentSoundsAndADamagedSaveTheErrorBox) {
    AudioGame g;
    platform::RegisterResource("WAVE", "MOUSECLICK", Bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'x'});
    ASSERT_TRUE(g.game.Start());
    g.Enter("Main_Game");
    Sound* click = FindSoundByName("mclick");
    ASSERT_NE(click, nullptr);
    EXPECT_FALSE(click->HasBuffer());
    click->Play();
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_TRUE(FindSoundByName("ctick")->HasBuffer());
    g.Passes(10);

    // A save of a page, whose sound record is then damaged.
    g.Enter("story");
    TempDir dir;
    const std::string good = dir / "good.sav", bad = dir / "bad.sav";
    TheGame->SetSaveRequest(good.c_str());
    TheGame->RunPendingRequests();
    std::vector<unsigned char> bytes = dir.Read("good.sav");
    const std::string file = "MOUSECLICK";
    auto at = std::search(bytes.begin(), bytes.end(), file.begin(), file.end());
    ASSERT_NE(at, bytes.end());
    // After the file name: volume, pan, data position, id, start (u32 each),
    // then the loop flag, which no record may hold as 7.
    at[static_cast<long>(file.size()) + 20] = 7;
    dir.Write("bad.sav", bytes);
    const std::uint32_t soundsBefore = CurrentLevel->sounds.GetCount();
    TheGame->SetLoadRequest(bad.c_str());
    TheGame->RunPendingRequests();
    ASSERT_EQ(g.game.Video().ScriptedDialogs().Errors().size(), 1u);
    EXPECT_EQ(g.game.Video().ScriptedDialogs().Errors()[0].first, "Error");
    EXPECT_EQ(CurrentLevel->sounds.GetCount(), soundsBefore);
    EXPECT_EQ(g.game.CurrentLevelName(), "story");
    g.Passes(10);
}

}  // namespace
