// The game's own sounds in the real game: a menu button's click, a monster's
// death and the build countdown's tick, each found in the mixed output at
// the frame that started it, with silence around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "tests/audio/AudioGame.h"
#include "tests/audio/HeardSounds.h"

namespace {

using namespace audio_test;

TEST(GameSounds, ClickingAMenuButtonPlaysTheClickInThatFrame) {
    AudioGame g;
    ASSERT_TRUE(g.game.Start());
    g.Enter("Menu");
    // The pointer onto "menu_story" (300 x 44 at 362, 320), resting there.
    g.game.MoveMouseTo(512, 342);
    g.Passes(10);
    const std::uint64_t from = g.Now();
    g.game.PressButton(0);
    const std::uint64_t click = g.Pass();
    g.game.ReleaseButton(0);
    g.Passes(20);
    const std::uint64_t to = g.Now();
    const std::vector<std::uint8_t> sound = WaveSamples("MOUSECLICK");
    EXPECT_EQ(Onsets(g.Audio(), sound, from, to), std::vector<std::uint64_t>{click});
    EXPECT_TRUE(SilentOutside(g.Audio(), from, to, {{click, click + 2 * sound.size()}}));
}

TEST(GameSounds, AMonsterThatDiesPlaysItsDeathSoundInThatFrame) {
    AudioGame g;
    ASSERT_TRUE(g.game.Start());
    g.Enter("Main_Game");
    // Wave 1 sends "Monster1" down the path; a second after it appears, a
    // tower's last hit takes its hit points to 0.
    int walking = 0;
    for (int i = 0; i < 4000 && walking < 60; ++i) {
        g.Pass();
        Sprite* monster = g.game.FindSprite("Monster1");
        walking = monster && !monster->IsInactive() && GameVariables::MonsterHp[0] > 0 ? walking + 1 : 0;
    }
    ASSERT_EQ(walking, 60) << "Monster1 never walked";
    const std::uint64_t from = g.Now();
    GameVariables::MonsterHp[0] = 0;
    const std::uint64_t death = g.Pass();
    EXPECT_EQ(GameVariables::DeathHandled[0], 1);
    g.Passes(30);
    const std::uint64_t to = g.Now();
    std::vector<std::uint64_t> heard;
    std::size_t length = 0;
    for (const char* wave : {"NINJADEATH1", "NINJADEATH2", "NINJADEATH3", "NINJADEATH4", "SMILEDEATH"}) {
        const std::vector<std::uint8_t> sound = WaveSamples(wave);
        for (std::uint64_t at : Onsets(g.Audio(), sound, from, to)) {
            heard.push_back(at);
            length = sound.size();
        }
    }
    ASSERT_EQ(heard, std::vector<std::uint64_t>{death});
    EXPECT_TRUE(SilentOutside(g.Audio(), from, to, {{death, death + 2 * length}}));
}

TEST(GameSounds, TheBuildCountdownTicksOnceASecondWhileItRuns) {
    AudioGame g;
    ASSERT_TRUE(g.game.Start());
    g.Enter("Main_Game");
    // Until the countdown's carrier runs, then four seconds of it.
    int ticking = 0;
    std::uint64_t from = 0;
    for (int i = 0; i < 4000 && ticking < 4 * 60; ++i) {
        Sprite* clock = g.game.FindSprite("clocktick");
        if (clock && !clock->IsInactive() && ticking++ == 0) from = g.Now();
        g.Pass();
    }
    ASSERT_EQ(ticking, 4 * 60) << "\"clocktick\" never ran for four seconds";
    const std::uint64_t to = g.Now();
    // A tick that starts just before the end is heard past it.
    g.Passes(5);
    const std::vector<std::uint8_t> tick = WaveSamples("CLOCKTICK");
    const auto onsets = Onsets(g.Audio(), tick, from, to + 2 * tick.size());
    ASSERT_GE(onsets.size(), 3u);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        // Each at the start of a frame, 60 frames after the one before.
        const auto at = std::find(g.starts.begin(), g.starts.end(), onsets[i]);
        EXPECT_NE(at, g.starts.end()) << onsets[i];
        if (i > 0) {
            EXPECT_EQ(at - std::find(g.starts.begin(), g.starts.end(), onsets[i - 1]), 60);
        }
        spans.emplace_back(onsets[i], onsets[i] + 2 * tick.size());
    }
    EXPECT_TRUE(SilentOutside(g.Audio(), from, to, spans));
}

}  // namespace
