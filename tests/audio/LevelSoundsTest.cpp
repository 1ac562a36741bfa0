// The level's sound lists: what the factories make, the ids they give, which
// of two equally named sounds is found, and the handles a stale reference or
// a name without a sound gives.
#include <gtest/gtest.h>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/platform/MidiPiece.h"
#include "support/TempDir.h"
#include "tests/audio/AudioFixture.h"

namespace {

using namespace audio_test;

class LevelSoundsTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Resource("WAVE", "CLIP", testsupport::Wave(testsupport::Signal(2000)));
        sfx = SfxFolder;
        music = MusicFolder;
        SfxFolder = (dir.path() + "/sfx/").c_str();
        MusicFolder = (dir.path() + "/music/").c_str();
    }
    void TearDown() override {
        SfxFolder = sfx;
        MusicFolder = music;
        AudioTest::TearDown();
    }
    TempDir dir;
    String sfx, music;
};

TEST_F(LevelSoundsTest, FactoriesMakeWhatExistsAndTheNewestOfANameIsFound) {
    dir.Write("sfx/boom.wav", testsupport::Wave(testsupport::Signal(100)));
    EXPECT_TRUE(CreateLevelSound(&level, "click", "CLIP", 0, 100));
    EXPECT_TRUE(CreateLevelSound(&level, "boom", "boom.wav", 0, 100));  // a file of the sound folder
    EXPECT_FALSE(CreateLevelSound(&level, "none", "NOSUCH", 0, 100));
    EXPECT_FALSE(CreateLevelSound(&level, "up", "../sfx/boom.wav", 0, 100));
    EXPECT_FALSE(CreateLevelSound(nullptr, "click", "CLIP", 0, 100));
    EXPECT_TRUE(CreateLevelSound(&level, "click", "CLIP", 1, 0xFFFFFFFBu));  // -5%: always restarts
    ASSERT_EQ(level.sounds.GetCount(), 3u);
    // The newest first: ids 3, 2, 1.
    auto* newest = dynamic_cast<Sound*>(level.sounds.First());
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->GetId(), 3u);
    EXPECT_EQ(newest->GetRestartPercent(), 0);
    EXPECT_EQ(dynamic_cast<Sound*>(level.sounds.Last())->GetId(), 1u);
    EXPECT_EQ(FindSoundByName("click"), newest);
    EXPECT_EQ(FindSoundByName("Click"), nullptr);
    EXPECT_NE(FindSoundByName("boom"), nullptr);
    EXPECT_TRUE(SoundRef("CLICK").IsNull());
    EXPECT_EQ(SoundRef("click").get(), newest);
    SoundRef("nothing")->Play();  // the null sound does nothing
    EXPECT_FALSE(NullSound().IsPlaying());

    // Streamed sounds come from the music folder (or a resource), with ids of their own.
    dir.Write("music/song.wav", testsupport::Wave(testsupport::Signal(100)));
    EXPECT_TRUE(CreateLevelStreamedSound(&level, "song", "song.wav", 1));
    EXPECT_FALSE(CreateLevelStreamedSound(&level, "boom", "boom.wav", 0));
    EXPECT_TRUE(CreateLevelStreamedSound(&level, "click", "CLIP", 0));
    EXPECT_EQ(dynamic_cast<StreamedSound*>(level.streamedSounds.First())->GetId(), 2u);
    EXPECT_EQ(FindStreamedSoundByName("song")->GetId(), 1u);
    EXPECT_EQ(FindSoundByName("song"), nullptr);
    EXPECT_TRUE(StreamedSoundRef("boom").IsNull());

    if (platform::MidiPiece::HasSoundFont()) {
        dir.Write("music/tune.mid", testsupport::Melody(2));
        EXPECT_TRUE(CreateLevelMidiFile(&level, "tune", "tune.mid", 0));
        EXPECT_FALSE(CreateLevelMidiFile(&level, "tune", "CLIP", 0));  // a WAVE is no piece
        EXPECT_EQ(FindMidiFileByName("tune")->GetId(), 1u);
        EXPECT_TRUE(MidiFileRef("Tune").IsNull());
    }
    EXPECT_TRUE(level.sounds.Contains(FindSoundByName("boom")));
}

TEST_F(LevelSoundsTest, TheEngineServicePlaysOnlySoundsThatStillExist) {
    ASSERT_TRUE(CreateLevelSound(&level, "click", "CLIP", 0, 100));
    AudioServices& service = Audio();
    node* handle = service.FindSoundByName("click");
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(service.SoundName(handle), "click");
    service.PlaySound(handle);
    EXPECT_TRUE(FindSoundByName("click")->IsPlaying());
    EXPECT_TRUE(service.ProbeDevice());
    // A stop ends the play, and the next play starts from the start.
    Sound* click = FindSoundByName("click");
    Mix(500);
    EXPECT_GT(click->PlayCursor(), 0u);
    service.StopSound(handle);
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_EQ(click->PlayCursor(), 0u);
    EXPECT_EQ(click->GetStartPosition(), 0u);
    service.PlaySound(handle);
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_EQ(click->PlayCursor(), 0u);
    // A text or animation kept the handle; the level let the sound go.
    level.sounds.Clear();
    service.PlaySound(handle);
    service.StopSound(handle);
    EXPECT_STREQ(service.SoundName(handle), "");
    EXPECT_EQ(service.FindSoundByName("click"), nullptr);
    // The level's music is found by name.
    ASSERT_TRUE(service.CreateStreamedSound("song", "CLIP", 1));
    service.PlayStreamedSound("song");
    EXPECT_TRUE(FindStreamedSoundByName("song")->IsPlaying());
    service.PlayStreamedSound("nothing");
    service.PlayMidiFile("nothing");
    EXPECT_TRUE(service.PauseAllSounds(false));
    EXPECT_FALSE(FindStreamedSoundByName("song")->IsPlaying());
    EXPECT_TRUE(service.PauseAllSounds(true));
    EXPECT_TRUE(FindStreamedSoundByName("song")->IsPlaying());
}

}  // namespace
