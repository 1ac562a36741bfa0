// Each of the game's behaviour functions takes one kind of owner (a sprite,
// a text or variable, a particle, or any engine object), and a carrier finds
// only the functions that take its kind: a scene whose particle system names
// a monster's death handler, or whose sprite and text name the death burst's
// particle set-up, runs those carriers without functions instead of handing
// a particle to a sprite's function (or a sprite to a particle's), also once
// the level is loaded from its save. The real levels' carriers all find
// theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Bnode.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Timer.h"
#include "engine/core/Variable.h"
#include "engine/world/KelGame.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"
#include "tools/kelc/Diagnostics.h"
#include "tools/kelc/SceneSource.h"

namespace {

// The slots the scene below names: a monster's death and exit handlers take
// a sprite, the death burst's set-up a particle.
constexpr std::int32_t kMonsterDeath = 3, kMonsterExit = 63, kBurstInit = 111;

const std::string kMixedUpScene = R"(
graphics:
  - index: 0
    name: marker
    animations:
      - frames: [{bitmap: CURSOR_ARROW, size: [16, 20]}]
header:
  world: [640, 480]
  scroll_box: [0, 0, 640, 480]
  view: [1024, 768]
maps:
  - {kind: master, name: pagemap, bitmap: PAGE_BG}
sprites:
  - {name: marker, map: pagemap, graphics: 0, position: [100, 100], behaviour: [{function: 111}]}
texts:
  - {name: label, frame: [80, 200, 400, 260], font: Arial, font_height: 20, text: "label",
     behaviour: [{function: 111}, {function: 3}]}
particle_systems:
  - {particles: 50, init: 3, update: 63, name: mixedup, map: pagemap, position: [320, 240]}
)";

// The mixed-up scene's carriers as the level holds them: each runs none of
// the functions of another kind that it names.
void ExpectNoForeignFunctions(GameHarness& game) {
    const auto systems = game.ParticleSystems("mixedup");
    ASSERT_EQ(systems.size(), 1u);
    const ParticleSystem& system = *systems.front();
    EXPECT_EQ(system.initFunction, nullptr);
    EXPECT_EQ(system.updateFunction, nullptr);
    // No set-up ran: every particle is as a system makes it.
    for (const Particle& p : system.particles) EXPECT_EQ(p.life, 0u);

    Sprite* marker = game.FindSprite("marker");
    ASSERT_NE(marker, nullptr);
    const Bnode* spriteEntry = marker->GetBehavior().FindEntry(Bnode::kFunction, kBurstInit);
    ASSERT_NE(spriteEntry, nullptr);
    EXPECT_EQ(spriteEntry->GetFunction(), nullptr);
    EXPECT_EQ(marker->GetWorldX(), 100);
    EXPECT_EQ(marker->GetWorldY(), 100);

    Variable* label = game.Text("label");
    ASSERT_NE(label, nullptr);
    const Bnode* particleEntry = label->behavior.FindEntry(Bnode::kFunction, kBurstInit);
    const Bnode* spriteFunctionEntry = label->behavior.FindEntry(Bnode::kFunction, kMonsterDeath);
    ASSERT_NE(particleEntry, nullptr);
    ASSERT_NE(spriteFunctionEntry, nullptr);
    EXPECT_EQ(particleEntry->GetFunction(), nullptr);
    EXPECT_EQ(spriteFunctionEntry->GetFunction(), nullptr);
    EXPECT_STREQ(label->GetText(), "label");
}

TEST(BehaviourCarrier, ASceneNamingAnotherKindsFunctionsRunsItsCarriersWithoutThem) {
    GameHarness game;
    ASSERT_TRUE(game.UseSceneSource("story", kMixedUpScene));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("story"));
    ASSERT_TRUE(game.RunFrames(5));
    ExpectNoForeignFunctions(game);

    // The slots themselves hold their functions: only the carriers of the
    // wrong kind find none.
    EXPECT_NE(GetBehaviorFunction(kMonsterDeath, BehaviorCarrier::kSprite), nullptr);
    EXPECT_NE(GetBehaviorFunction(kMonsterExit, BehaviorCarrier::kSprite), nullptr);
    EXPECT_NE(GetBehaviorFunction(kBurstInit, BehaviorCarrier::kParticle), nullptr);

    // A save names the functions by number: the level loaded from it binds
    // them as the scene did.
    TempDir dir;
    const std::string save = dir / "mixedup.sav";
    TheGame->SetSaveRequest(save.c_str());
    ASSERT_TRUE(game.RunFrames(1));
    TheGame->SetLoadRequest(save.c_str());
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(game.CurrentLevelName(), "story");
    ExpectNoForeignFunctions(game);
}

// Every carrier of the real content, with the kind it is of, names only
// functions that take that kind, and so runs every function it names.
void ExpectFits(const kelc::BehaviorList& list, BehaviorCarrier carrier, const std::string& who) {
    for (const kelc::BehaviorEntry& e : list) {
        std::int32_t slot = -1;
        if (e.kind == kelc::kBehaviorFunction) slot = static_cast<std::int32_t>(e.number);
        if (e.kind == kelc::kBehaviorTimer) {
            const Timer* timer = GetTimer(static_cast<std::int32_t>(e.number));
            ASSERT_NE(timer, nullptr) << who << ": timer " << e.number;
            slot = FindBehaviorFunctionIndex(timer->function);
        }
        if (slot < 0 || !GetBehaviorFunction(slot)) continue;
        EXPECT_TRUE(BehaviorFunctionFits(GetBehaviorFunctionCarrier(slot), carrier))
            << who << " names behaviour function " << slot << (e.kind == kelc::kBehaviorTimer ? " by a timer" : "")
            << ", which takes another kind of owner";
    }
}

TEST(BehaviourCarrier, EveryRealCarrierNamesFunctionsOfItsOwnKind) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    int levels = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::string(QUORVEL_SOURCE_DIR) + "/content/levels")) {
        kelc::Diagnostics diag;
        const kelc::SceneSource source = kelc::ReadSceneSource(file.path().string(), diag);
        ASSERT_FALSE(diag.HasErrors()) << diag.Text();
        const kelc::SceneFile& s = source.scene;
        const std::string level = file.path().stem().string();
        ++levels;
        ExpectFits(s.header.behavior, BehaviorCarrier::kObject, level + " level");
        for (const auto& m : s.maps) {
            ExpectFits(m.behavior, BehaviorCarrier::kObject, level + " map " + m.name);
            for (const auto& a : m.alarms) ExpectFits(a.behavior, BehaviorCarrier::kObject, level + " alarm");
        }
        for (const auto& sp : s.sprites)
            ExpectFits(sp.behavior, BehaviorCarrier::kSprite, level + " sprite " + sp.name);
        for (const auto& t : s.texts) ExpectFits(t.behavior, BehaviorCarrier::kText, level + " text " + t.name);
        for (const auto& v : s.variables) ExpectFits(v.behavior, BehaviorCarrier::kText, level + " variable");
        ExpectFits(s.cursor.behavior, BehaviorCarrier::kObject, level + " cursor");
        for (const auto& p : s.particleSystems)
            for (const std::int32_t slot : {p.initFunction, p.updateFunction}) {
                if (slot == -1) continue;
                EXPECT_NE(GetBehaviorFunction(slot, BehaviorCarrier::kParticle), nullptr)
                    << level << " particle system " << p.name << " names behaviour function " << slot;
            }
    }
    EXPECT_EQ(levels, 23);
}

}  // namespace
