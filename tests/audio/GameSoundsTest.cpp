// The game's own sounds in the real game: a menu button's click, a monster's
// death and the build countdown's tick, each found in the mixed output at
// the frame that started it, with silence around it. These run on the
// game's registered functions; while those are missing, each test says what
// it waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundRefs.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachine.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/BufferedInput.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/HeadlessGame.h"
#include "tests/audio/HeardSounds.h"

namespace {

using namespace audio_test;
using testsupport::HeadlessGame;

constexpr std::int32_t kMenu = 1;
constexpr std::int32_t kMainGame = 2;

// Whether every state of the game-file machine has its function registered.
bool MachineRegistered(std::int32_t index) {
    const StateMachine* m = GetStateMachine(index);
    if (!m || m->GetStateCount() == 0) return false;
    for (std::int32_t s = 0; s < m->GetStateCount(); ++s)
        if (!m->GetState(s)->function) return false;
    return true;
}

// Passes of the game, each remembering the output frame at which its frame
// began: what a frame plays starts there.
class Recorder {
public:
    explicit Recorder(HeadlessGame& game) : game_(game) {}
    std::uint64_t Pass() {
        game_.audio->Sync();
        starts.push_back(game_.audio->FramesMixed());
        game_.Pass();
        return starts.back();
    }
    std::uint64_t Now() {
        game_.audio->Sync();
        return game_.audio->FramesMixed();
    }
    std::vector<std::uint64_t> starts;

private:
    HeadlessGame& game_;
};

TEST(GameSounds, ClickingAMenuButtonPlaysTheClickInThatFrame) {
    HeadlessGame game;
    ASSERT_TRUE(game.Start());
    if (!GetBehaviorFunction(0) || !MachineRegistered(37))
        GTEST_SKIP() << "waits for the game's menu: FollowMouse (behaviour function 0) and the story button's "
                        "ButtonMachine (state machine 37)";
    ASSERT_TRUE(game.GoTo(kMenu));
    // The pointer onto "menu_story" (300 x 44 at 362, 320).
    platform::SystemInput().PushMouseMotion(512 - TheMouse->x, 342 - TheMouse->y);
    Recorder r(game);
    for (int i = 0; i < 10; ++i) r.Pass();
    const std::uint64_t from = r.Now();
    platform::SystemInput().PushButton(0, true);
    const std::uint64_t click = r.Pass();
    platform::SystemInput().PushButton(0, false);
    for (int i = 0; i < 20; ++i) r.Pass();
    const std::uint64_t to = r.Now();
    const std::vector<std::uint8_t> sound = WaveSamples("MOUSECLICK");
    const auto onsets = Onsets(*game.audio, sound, from, to);
    ASSERT_EQ(onsets, std::vector<std::uint64_t>{click});
    EXPECT_TRUE(SilentOutside(*game.audio, from, to, {{click, click + 2 * sound.size()}}));
}

TEST(GameSounds, AMonsterThatDiesPlaysItsDeathSoundInThatFrame) {
    HeadlessGame game;
    ASSERT_TRUE(game.Start());
    if (!GetBehaviorFunction(1) || !MachineRegistered(2))
        GTEST_SKIP() << "waits for the game's monsters: MonsterDeath (behaviour function 1) and MonsterWalker "
                        "(state machine 2)";
    ASSERT_TRUE(game.GoTo(kMainGame));
    Recorder r(game);
    // Wave 1 sends "Monster1" down the path; a second after it appears, a
    // tower's last hit takes its hit points to 0.
    int active = 0;
    for (int i = 0; i < 3000 && active < 60; ++i) {
        r.Pass();
        Sprite* monster = FindSpriteByName("Monster1");
        active = monster && !monster->IsInactive() && GameVariables::MonsterHp[0] > 0 ? active + 1 : 0;
    }
    ASSERT_EQ(active, 60) << "Monster1 never walked";
    const std::uint64_t from = r.Now();
    GameVariables::MonsterHp[0] = 0;
    const std::uint64_t death = r.Pass();
    EXPECT_EQ(GameVariables::DeathHandled[0], 1);
    for (int i = 0; i < 30; ++i) r.Pass();
    const std::uint64_t to = r.Now();
    std::vector<std::uint64_t> heard;
    std::size_t length = 0;
    for (const char* wave : {"NINJADEATH1", "NINJADEATH2", "NINJADEATH3", "NINJADEATH4", "SMILEDEATH"}) {
        const std::vector<std::uint8_t> sound = WaveSamples(wave);
        for (std::uint64_t at : Onsets(*game.audio, sound, from, to)) {
            heard.push_back(at);
            length = sound.size();
        }
    }
    ASSERT_EQ(heard, std::vector<std::uint64_t>{death});
    EXPECT_TRUE(SilentOutside(*game.audio, from, to, {{death, death + 2 * length}}));
}

TEST(GameSounds, TheBuildCountdownTicksOnceASecondWhileItRuns) {
    HeadlessGame game;
    ASSERT_TRUE(game.Start());
    if (!GetBehaviorFunction(110) || !MachineRegistered(16))
        GTEST_SKIP() << "waits for the game's build countdown: TickSound (behaviour function 110) and the "
                        "Main_Game controller (state machine 16) that activates \"clocktick\"";
    ASSERT_TRUE(game.GoTo(kMainGame));
    Recorder r(game);
    // Until the countdown's carrier runs, then four seconds of it.
    int ticking = 0;
    std::uint64_t from = 0;
    for (int i = 0; i < 3000 && ticking < 4 * 60; ++i) {
        Sprite* clock = FindSpriteByName("clocktick");
        if (clock && !clock->IsInactive()) {
            if (ticking++ == 0) from = r.Now();
        }
        r.Pass();
    }
    ASSERT_EQ(ticking, 4 * 60) << "\"clocktick\" never ran for four seconds";
    const std::uint64_t to = r.Now();
    const std::vector<std::uint8_t> tick = WaveSamples("CLOCKTICK");
    const auto onsets = Onsets(*game.audio, tick, from, to);
    ASSERT_GE(onsets.size(), 3u);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        // At the start of a frame, 60 frames apart.
        EXPECT_NE(std::find(r.starts.begin(), r.starts.end(), onsets[i]), r.starts.end()) << onsets[i];
        if (i > 0) {
            const auto before = std::find(r.starts.begin(), r.starts.end(), onsets[i - 1]);
            const auto after = std::find(r.starts.begin(), r.starts.end(), onsets[i]);
            EXPECT_EQ(after - before, 60);
        }
        spans.emplace_back(onsets[i], onsets[i] + 2 * tick.size());
    }
    EXPECT_TRUE(SilentOutside(*game.audio, from, to, spans));
}

}  // namespace
