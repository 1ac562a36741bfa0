// Spawning as the game does it while a level is played: copies of sprites and
// of particle systems join the running level through the program's frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineGlobals.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Surface.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/Particle.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace {

namespace keys = platform::keys;

std::size_t SpriteCount(GameNode& level) {
    std::size_t n = 0;
    for (std::int32_t k = 0; k < GameNode::kDisplayListCount; ++k) n += level.DisplayList(k).GetCount();
    return n;
}

TEST(SpawnInPlayTest, SpawningFromAMissingNameAddsNothingAndTheGameSavesAndLoads) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    const std::size_t before = SpriteCount(*game.Level());

    // The game spawns through a handle by name; a name nothing has gives the
    // dummy, and copying the dummy adds nothing.
    SpriteRef nobody("a sprite no level has");
    ASSERT_EQ(nobody.Get(), &DummySprite);
    EXPECT_EQ(nobody->Spawn(), nullptr);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(SpriteCount(*game.Level()), before);

    // So the level still saves (F5) and loads back (F6) through the dialogs.
    TempDir dir;
    const std::string slot = dir / "game.sav";
    auto& dialogs = game.Video().ScriptedDialogs();
    dialogs.Answer(slot);
    ASSERT_TRUE(game.TapKey(keys::F5));
    ASSERT_TRUE(game.RunFrames(2));
    ASSERT_FALSE(dir.Read("game.sav").empty());
    dialogs.Answer(slot);
    ASSERT_TRUE(game.TapKey(keys::F6));
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_TRUE(dialogs.Errors().empty()) << dialogs.Errors().front().second;
    EXPECT_EQ(game.CurrentLevelName(), "Main_Game");
    EXPECT_EQ(SpriteCount(*game.Level()), before);
}

// The burst's functions, standing for the game's: every particle sits at the
// system's origin as a 4-pixel square of one colour and lives burstLife frames.
std::uint32_t burstLife = 1000000;
constexpr platform::Colorref kBurstColour = 0x00FE01FD;

void InitBurstParticle(node* owner) {
    auto* p = reinterpret_cast<Particle*>(owner);
    p->SetLife(burstLife);
    p->SetSize(4);
    p->SetColors(kBurstColour, kBurstColour);
}
void UpdateBurstParticle(node*) {}

bool PictureHasBurst(const platform::Surface& picture) {
    const std::uint32_t pixel = platform::PixelFromColorref(kBurstColour);
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            if (picture.PixelAt(x, y) == pixel) return true;
    return false;
}

TEST(SpawnInPlayTest, ABurstSpawnedFromOneThatJustEndedIsShown) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    // Main_Game's death burst (its "ParticleSystem") calls functions 111 and 112.
    BehaviorFunctionTable[111] = &InitBurstParticle;
    BehaviorFunctionTable[112] = &UpdateBurstParticle;
    burstLife = 1000000;  // the level's own template lasts
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    ASSERT_EQ(game.ParticleSystems("ParticleSystem").size(), 1u);

    // A monster dies: a burst of three frames is shown.
    burstLife = 3;
    ParticleSystem* first = ParticleSystemRef("ParticleSystem")->Spawn();
    ASSERT_NE(first, nullptr);
    first->SetHidden(0);
    ASSERT_TRUE(game.RunUntil([&] { return !first->IsActive(); }, 10, "the first burst over"));
    // It has ended in this frame; the level removes it in its next walk.
    ASSERT_EQ(game.ParticleSystems("ParticleSystem").front(), first);

    // The next monster dies before that: its burst is copied from the one
    // found by name, the newest, which has just ended.
    ParticleSystem* second = ParticleSystemRef("ParticleSystem")->Spawn();
    ASSERT_NE(second, nullptr);
    second->SetHidden(0);
    ASSERT_TRUE(game.RunFrames(1));
    const auto systems = game.ParticleSystems("ParticleSystem");
    ASSERT_EQ(systems.size(), 2u) << "the second burst was removed with the first";
    EXPECT_EQ(systems.front(), second);
    EXPECT_TRUE(second->IsActive());
    EXPECT_EQ(second->particles.front().age, 1u);
    ASSERT_NE(game.Picture(), nullptr);
    EXPECT_TRUE(PictureHasBurst(*game.Picture()));
}

}  // namespace
