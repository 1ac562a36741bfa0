// Particles against the collision grid of a level's own map, through the
// engine's particle world and the frame (ParticleMapTest has a segment that
// stops one): a particle flying into a circle stops one sample before it,
// and ones passing beside a segment or a circle fly on.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Frame.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/Map.h"
#include "engine/world/Particle.h"
#include "engine/world/ParticleSystem.h"
#include "support/LevelWorld.h"

namespace {

struct Wall {
    bool circle;
    float y;          // where the particle flies
    float stopX;      // where it stops; 0: it flies on
};

TEST(ParticleMapCollision, TheLevelsOwnMapStopsParticlesAsItsGridHoldsThem) {
    const Wall walls[] = {{true, 10, 14.0f}, {false, 50, 0}, {true, 30, 0}};
    for (const Wall& w : walls) {
        SCOPED_TRACE(std::string(w.circle ? "circle" : "segment") + " at y " + std::to_string(w.y));
        level_world::Installed world(64, 48);
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        world.maps.AddBitmap("BOARD", 64, 48, 0x00101010);
        BehaviorFunction* savedTable = BehaviorFunctionTable;
        const std::int32_t savedLast = BehaviorFunctionLastIndex;
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(1);
        BehaviorFunctionTable[0] = [](node*) {};
        BehaviorFunctionLastIndex = 0;
        {
            GameNode level;
            CurrentLevel = &level;
            level.SetWorldWidth(64);
            level.SetWorldHeight(48);
            level.viewPort.SetViewWidth(64);
            level.viewPort.SetViewHeight(48);
            auto* map = new Map("board", "BOARD", kMapMaster, 0, 0, 0, 0, 0, 0, 0, 0);
            level.AddMap(map);
            map->SetCellSize(16);
            if (w.circle) {
                map->AddCollisionCircle(CollisionCircle(22, 10.5f, 5, 0, 0));  // its left edge at x = 17
            } else {
                // A wall at x = 17 from y 0 to 40, facing left.
                CollisionSegment down(17, 0, 17, 40, 0, 0, 0), up(17, 40, 17, 0, 0, 0, 0);
                map->AddCollisionSegment(down.GetNormalX() < 0 ? down : up);
            }
            auto* system = new ParticleSystem(1, -1, 0);
            Particle& p = system->particles[0];
            p.SetLife(50);
            p.SetAngle(0);
            p.SetSpeed(4);
            p.SetCollidesWithMap(1);
            p.SetSize(2);
            system->SetMapObject(map);
            system->SetPosition(0, w.y);
            level.AddParticleSystem(system);
            for (int f = 0; f < 7; ++f) RunFrame();
            const Particle& q = system->particles[0];
            if (w.stopX != 0) {
                EXPECT_FLOAT_EQ(q.x, w.stopX);
                EXPECT_FLOAT_EQ(q.speed, 0);
            } else {
                EXPECT_FLOAT_EQ(q.x, 24.0f) << "six moves of 4 after the first frame's start";
                EXPECT_FLOAT_EQ(q.speed, 4);
            }
            level.ClearContents();
            CurrentLevel = nullptr;
        }
        FreeFunctionTable(BehaviorFunctionTable);
        BehaviorFunctionTable = savedTable;
        BehaviorFunctionLastIndex = savedLast;
        platform::SetVideoDevice(nullptr);
    }
}

}  // namespace
