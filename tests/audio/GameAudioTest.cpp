// Sounds and music in the real game, started headless as the program starts
// it: the level's sounds made by the scene reader, animation and typing
// sounds at their frames, a master map's music through pauses, a save taken
// mid-play, the display switch, a level left, a broken sound device and
// broken sound data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/SoundDevice.h"
#include "engine/audio/SoundRefs.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Variable.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/AudioMixer.h"
#include "engine/platform/MidiPiece.h"
#include "support/HeadlessGame.h"
#include "support/SoundBytes.h"
#include "support/TempDir.h"
#include "tests/audio/HeardSounds.h"
#include "tests/audio/TestScenes.h"

namespace {

using namespace audio_test;
using testsupport::Bytes;
using testsupport::HeadlessGame;

constexpr std::int32_t kMainGame = 2;
constexpr std::int32_t kInstruct1 = 15;
constexpr std::int32_t kStory = 21;
// A frame of the game on the fake clock: 16 ms.
constexpr double kFrameOutput = 16 * 44.1;

const std::string kMusicScene = std::string(kPageHeader) + R"(
sounds:
  - {name: mclick, file: MOUSECLICK}
  - {kind: midi, name: theme, file: THEME}
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG, music: {kind: midi, name: theme}}
)";

// A sprite whose two-frame animation sounds a click as it starts and as it
// loops (every 62 frames); a text that types a character every 100 frames.
const std::string kClickScene = R"(
graphics:
  - index: 0
    name: blinker
    animations:
      - frames: [{bitmap: CURSOR_ARROW, size: [16, 20], delay: 30}, {bitmap: CURSOR_ARROW, size: [16, 20], delay: 30}]
        sound: {name: blip, file: MOUSECLICK}
        replay_on_loop: 1
)" + std::string(kPageHeader) + R"(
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

class GameAudioTest : public ::testing::Test {
protected:
    // Starts the game with `scene` in place of the story page's and goes
    // there; the output frame at which the page started.
    std::uint64_t StartOnStory(HeadlessGame& game, const std::string& scene) {
        const auto bytes = CompileScene(scene);
        EXPECT_FALSE(bytes.empty());
        game.Replace("RCDATA", "STORY", bytes);
        EXPECT_TRUE(game.Start());
        game.Pass();  // the opening
        game.audio->Sync();
        const std::uint64_t start = game.audio->FramesMixed();
        EXPECT_TRUE(game.GoTo(kStory));
        return start;
    }
    // Passes until the piece is at that tick (or at most maxPasses).
    static void RunUntilTick(HeadlessGame& game, std::uint32_t tick, int maxPasses = 2000) {
        for (int i = 0; i < maxPasses && MidiFileRef("theme")->Tick() < tick; ++i) game.Pass();
    }
};

TEST_F(GameAudioTest, NoSoundDeviceEndsTheStartUpWithItsMessage) {
    HeadlessGame game;
    game.audio->failOpen = true;
    int exitCode = 0;
    EXPECT_FALSE(StartApplication({}, &exitCode));
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(game.video->MessageBoxes().size(), 1u);
    EXPECT_EQ(game.video->MessageBoxes()[0].caption, "Exit error.");
    EXPECT_EQ(game.video->MessageBoxes()[0].text, EngineMessage(kMsgSoundDevice));
}

TEST_F(GameAudioTest, ALevelsSoundsAreMadeFromItsSceneNewestFirst) {
    HeadlessGame game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoTo(kMainGame));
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
    Bytes held(click.size());
    Sound* mclick = FindSoundByName("mclick");
    ASSERT_EQ(mclick->BufferBytes(), click.size());
    GetSoundDevice().Mixer()->Read(mclick->GetBufferId(), 0, held.data(), static_cast<std::uint32_t>(held.size()));
    EXPECT_EQ(held, click);
}

TEST_F(GameAudioTest, AnimationAndTypingSoundsSoundAtTheFramesThatStartThem) {
    HeadlessGame game;
    const std::uint64_t start = StartOnStory(game, kClickScene);
    ASSERT_NE(FindSoundByName("blip"), nullptr);
    ASSERT_NE(FindSoundByName("mclick"), nullptr);
    game.Pass(340);
    game.audio->Sync();
    const std::uint64_t end = game.audio->FramesMixed();
    const std::vector<std::uint8_t> click = WaveSamples("MOUSECLICK");
    ASSERT_FALSE(click.empty());
    const auto onsets = Onsets(*game.audio, click, start, end);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (std::uint64_t at : onsets) {
        spans.emplace_back(at, at + 2 * click.size());
        // Each starts where a frame of the game starts.
        const double frames = static_cast<double>(at - start) / kFrameOutput;
        EXPECT_NEAR(frames, std::round(frames), 0.01) << at;
    }
    // The animation sounds in the level's first frame and every 62 frames of
    // its loop (two frames of 31 updates, the first of them shown at once);
    // the letters come 100 frames apart.
    std::vector<long> frames;
    for (std::uint64_t at : onsets) frames.push_back(std::lround(static_cast<double>(at - start) / kFrameOutput));
    const std::vector<long> expected = {0, 61, 99, 123, 185, 199, 247, 299, 309, 371};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(VariableRef("typed")->GetText(), std::string("abc"));
    EXPECT_TRUE(SilentOutside(*game.audio, start, end, spans));
}

TEST_F(GameAudioTest, AMasterMapsMusicPausesWithTheGameAndGoesOnWhereItPaused) {
    if (!platform::MidiPiece::HasSoundFont()) GTEST_SKIP() << "no General MIDI bank installed";
    // THEME at 132 beats a minute: a bar's rest from beat 16 to beat 20.
    constexpr double kOutputPerTick = 44100.0 * 60 / (132 * 480);
    constexpr std::uint32_t kAfterRest = 20 * 480;
    std::vector<std::int16_t> uninterrupted;
    {
        HeadlessGame game;
        const std::uint64_t start = StartOnStory(game, kMusicScene);
        ASSERT_TRUE(MidiFileRef("theme")->IsPlaying());
        RunUntilTick(game, kAfterRest + 480);
        EXPECT_GT(Loudness(*game.audio, start, 2 * 44100), 100);
        const auto at = start + static_cast<std::uint64_t>(kAfterRest * kOutputPerTick);
        EXPECT_LT(Loudness(*game.audio, at - 20000, 20000), 5.0);  // the rest's last beat is all but silent
        ASSERT_TRUE(game.audio->Output(at, 12000, &uninterrupted));
    }
    HeadlessGame game;
    StartOnStory(game, kMusicScene);
    RunUntilTick(game, 19 * 480);
    game.PressKey(platform::keys::F10);
    MidiFile& theme = *MidiFileRef("theme");
    EXPECT_FALSE(theme.IsPlaying());
    EXPECT_TRUE(theme.IsPaused());
    const std::uint32_t pausedAt = theme.Tick();
    game.audio->Sync();
    const std::uint64_t pauseFrom = game.audio->FramesMixed();
    game.Pass(60);
    game.audio->Sync();
    EXPECT_LT(Loudness(*game.audio, pauseFrom, game.audio->FramesMixed() - pauseFrom), 1.0);
    EXPECT_EQ(theme.Tick(), pausedAt);
    game.audio->Sync();
    const std::uint64_t resumed = game.audio->FramesMixed();
    game.PressKey(platform::keys::F10);
    EXPECT_TRUE(theme.IsPlaying());
    RunUntilTick(game, kAfterRest + 480);
    std::vector<std::int16_t> heard;
    const auto expected = resumed + static_cast<std::uint64_t>((kAfterRest - pausedAt) * kOutputPerTick);
    ASSERT_TRUE(game.audio->Output(expected - 1024, 12000 + 2048, &heard));
    int best = 1 << 20;
    for (std::size_t shift = 0; shift <= 2048; ++shift) {
        int worst = 0;
        for (std::size_t i = 0; i < uninterrupted.size() && worst < best; ++i)
            worst = std::max(worst, std::abs(uninterrupted[i] - heard[i + 2 * shift]));
        best = std::min(best, worst);
    }
    EXPECT_LT(best, 40);
}

TEST_F(GameAudioTest, AFocusLossPausesTheMusicAndItsReturnResumesIt) {
    if (!platform::MidiPiece::HasSoundFont()) GTEST_SKIP() << "no General MIDI bank installed";
    HeadlessGame game;
    StartOnStory(game, kMusicScene);
    game.Pass(30);
    game.video->PushEvent(platform::WindowEventType::FocusLost);
    game.Pass();
    EXPECT_FALSE(MidiFileRef("theme")->IsPlaying());
    game.audio->Sync();
    const std::uint64_t lost = game.audio->FramesMixed();
    game.Pass(30);
    game.audio->Sync();
    EXPECT_LT(Loudness(*game.audio, lost, game.audio->FramesMixed() - lost), 1.0);
    game.video->PushEvent(platform::WindowEventType::FocusGained);
    game.Pass();
    EXPECT_TRUE(MidiFileRef("theme")->IsPlaying());
    const std::uint64_t back = game.audio->FramesMixed();
    game.Pass(60);
    game.audio->Sync();
    EXPECT_GT(Loudness(*game.audio, back, game.audio->FramesMixed() - back), 100);
    // Leaving the level silences it.
    ASSERT_TRUE(game.GoTo(kInstruct1));
    game.audio->Sync();
    const std::uint64_t left = game.audio->FramesMixed();
    game.Pass(30);
    game.audio->Sync();
    EXPECT_EQ(Loudness(*game.audio, left, game.audio->FramesMixed() - left), 0);
    EXPECT_TRUE(MidiFileRef("theme").IsNull());
}

TEST_F(GameAudioTest, ASaveTakenMidPlayLoadsIntoTheSameSoundsAndSavesTheSameBytes) {
    if (!platform::MidiPiece::HasSoundFont()) GTEST_SKIP() << "no General MIDI bank installed";
    // The music and the animation's click, both mid-play (no typing text:
    // a loaded text does not find its typing sound again).
    std::string scene = kClickScene.substr(0, kClickScene.find("texts:"));
    scene.insert(scene.find("maps:"), "  - {kind: midi, name: theme, file: THEME}\n");
    const std::string map = "{kind: master, name: pagemap, bitmap: PAGE_BG}";
    scene.replace(scene.find(map), map.size(),
                  "{kind: master, name: pagemap, bitmap: PAGE_BG, music: {kind: midi, name: theme}}");
    HeadlessGame game;
    StartOnStory(game, scene);
    for (int i = 0; i < 100 && !FindSoundByName("blip")->IsPlaying(); ++i) game.Pass();
    ASSERT_TRUE(FindSoundByName("blip")->IsPlaying());
    ASSERT_TRUE(MidiFileRef("theme")->IsPlaying());
    TempDir dir;
    const std::string a = dir / "a.sav", b = dir / "b.sav";
    TheGame->SetSaveRequest(a.c_str());
    TheGame->RunPendingRequests();
    const std::uint32_t tick = MidiFileRef("theme")->Tick();
    const std::uint32_t cursor = FindSoundByName("blip")->PlayCursor();
    ASSERT_GT(cursor, 0u);
    game.Pass(40);  // on to other places
    TheGame->SetLoadRequest(a.c_str());
    TheGame->RunPendingRequests();
    EXPECT_TRUE(game.video->ScriptedDialogs().Errors().empty());
    EXPECT_EQ(MidiFileRef("theme")->Tick(), tick);
    EXPECT_TRUE(MidiFileRef("theme")->IsPlaying());
    EXPECT_TRUE(FindSoundByName("blip")->IsPlaying());
    EXPECT_EQ(FindSoundByName("blip")->PlayCursor(), cursor);
    TheGame->SetSaveRequest(b.c_str());
    TheGame->RunPendingRequests();
    // From the level's sounds on, the record is the one saved; before them
    // only the "FPS" text differs, which a loaded level shows again only from
    // its next frame on.
    const auto saved = dir.Read("a.sav"), again = dir.Read("b.sav");
    auto sounds = [](const std::vector<unsigned char>& file) {
        const std::string cls = std::string("Sound") + '\0';
        auto at = std::search(file.begin(), file.end(), cls.begin(), cls.end());
        return std::vector<unsigned char>(at, file.end());
    };
    ASSERT_GT(sounds(saved).size(), 100u);
    EXPECT_EQ(sounds(again), sounds(saved));
    // A save made right after a load is made again by a load and save of it.
    const std::string c = dir / "c.sav";
    TheGame->SetLoadRequest(b.c_str());
    TheGame->RunPendingRequests();
    TheGame->SetSaveRequest(c.c_str());
    TheGame->RunPendingRequests();
    EXPECT_EQ(dir.Read("c.sav"), again);
    // The music goes on from the saved tick.
    game.Pass(30);
    EXPECT_NEAR(MidiFileRef("theme")->Tick(), tick + 30 * 0.016 * 132 / 60 * 480, 20);
}

TEST_F(GameAudioTest, TheDisplaySwitchStartsAgainAPieceThatPlayedToItsEnd) {
    if (!platform::MidiPiece::HasSoundFont()) GTEST_SKIP() << "no General MIDI bank installed";
    HeadlessGame game;
    game.Replace("midi", "SHORTTUNE", testsupport::Melody(2));
    const auto bytes = CompileScene(std::string(kPageHeader) + R"(
sounds:
  - {kind: midi, name: theme, file: SHORTTUNE}
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG, music: {kind: midi, name: theme}}
)",
                                    {"SHORTTUNE"});
    game.Replace("RCDATA", "STORY", bytes);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoTo(kStory));
    // Its second, then the synthesiser's release after it.
    MidiFile& theme = *MidiFileRef("theme");
    for (int i = 0; i < 600 && theme.IsPlaying(); ++i) game.Pass();
    EXPECT_FALSE(theme.IsPlaying());
    EXPECT_TRUE(theme.WantsToPlay());
    game.PressKey(platform::keys::F12);
    EXPECT_TRUE(theme.IsPlaying());
    EXPECT_LT(theme.Tick(), 480u);
}

TEST_F(GameAudioTest, BrokenSoundDataGivesSilentSoundsAndADamagedSaveTheErrorBox) {
    HeadlessGame game;
    game.Replace("WAVE", "MOUSECLICK", Bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'x'});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoTo(kMainGame));
    Sound* click = FindSoundByName("mclick");
    ASSERT_NE(click, nullptr);
    EXPECT_FALSE(click->HasBuffer());
    click->Play();
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_TRUE(FindSoundByName("ctick")->HasBuffer());
    game.Pass(10);

    // A save of a page with its music, whose sound record is then damaged.
    ASSERT_TRUE(game.GoTo(kStory));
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
    ASSERT_EQ(game.video->ScriptedDialogs().Errors().size(), 1u);
    EXPECT_EQ(game.video->ScriptedDialogs().Errors()[0].first, "Error");
    EXPECT_EQ(CurrentLevel->sounds.GetCount(), soundsBefore);
    EXPECT_EQ(CurrentLevel, FindLevelByNumber(kStory));
    game.Pass(10);
}

}  // namespace
