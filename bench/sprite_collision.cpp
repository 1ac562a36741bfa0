// The sprites' per-frame sweeps: a walker against a map of walls in box and
// shape mode, a crowd against each other, and the walkers' rays.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

namespace {

// Holds the display lists by value and hands out pointers into itself. The index is not checked,
// so callers must stay below kDisplayListCount.
class BenchLevel : public SpriteWorld {
public:
    NodeList* DisplayList(std::int32_t i) override { return &lists[i]; }
    NodeList lists[kDisplayListCount];
};

// Sets up the sprite world, one 32 x 32 frame and a walled map for a single benchmark. It fills
// global state, so only one may exist at a time.
struct Scene {
    Scene() {
        SetSpriteWorld(&level);
        SpriteData& d = SpriteDataTable[0];
        // The counts come first: animations[0] and frames[0] are there to be indexed only after
        // them.
        d.SetAnimationCount(1);
        d.animations[0]->SetFrameCount(1);
        Frame& f = *d.animations[0]->frames[0];
        f.width = f.height = 32;
        f.collisionRect[kFlipPlain] = Rect{0, 0, 32, 32};
        // The right and bottom edges of the 32 x 32 box, then a circle about its middle.
        f.AddSegment(CollisionSegment(32, 32, 32, 0, 0, 0, 0));
        f.AddSegment(CollisionSegment(0, 32, 32, 32, 0, 0, 0));
        f.AddCircle(CollisionCircle(16, 16, 12, 0, 0));
        map.bitmapWidth = 1024;
        map.bitmapHeight = 768;
        map.SetCellSize(64);
        // A maze of short walls every 48 pixels.
        for (int gx = 0; gx < 1024; gx += 48)
            for (int gy = 0; gy < 768; gy += 48)
                map.AddCollisionSegment(CollisionSegment(static_cast<float>(gx), static_cast<float>(gy),
                                                         static_cast<float>(gx), static_cast<float>(gy + 24), 0, 0, 0));
    }
    ~Scene() {
        // The lists are cleared while the sprite world and the sprite data are still in place;
        // those go afterwards.
        for (auto& l : level.lists) l.Clear();
        SetSpriteWorld(nullptr);
        EmptySpriteDataTable();
    }
    // The new sprite goes to the front of the given list, and the returned pointer is good only
    // until the scene clears its lists. The velocity is computed after the speed and direction are
    // set.
    Sprite* Add(float x, float y, std::int32_t list) {
        auto* s = new Sprite();
        s->map = &map;
        s->x = x;
        s->y = y;
        s->collidable = 1;
        s->collidesWithSprites = 1;
        s->SetSpeed(3);
        s->SetDirection(1, 0.3f, 0);
        s->ComputeVelocity();
        s->displayList = list;
        level.lists[list].PushFront(s);
        return s;
    }
    BenchLevel level;
    Map map;
};

void BM_MapSweep(benchmark::State& state) {
    Scene scene;
    Sprite* s = scene.Add(100, 100, 0);
    s->SetCollisionType(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        // Clears what the last sweep recorded, so that each iteration starts from the same state.
        s->ResetCollisionRecord();
        s->CollideWithMap(&scene.map);
        benchmark::DoNotOptimize(s->timeOfImpact);
    }
}
BENCHMARK(BM_MapSweep)->Arg(1)->Arg(0);

void BM_SpriteSweeps(benchmark::State& state) {
    Scene scene;
    std::vector<Sprite*> crowd;
    const auto n = static_cast<int>(state.range(1));
    // Rows of 20 sprites, 20 apart, so the 32-wide boxes overlap their neighbours. Sprite 25 lands
    // at (100, 20) in list 9.
    for (int i = 0; i < n; ++i) crowd.push_back(scene.Add(static_cast<float>(20 * (i % 20)), static_cast<float>(20 * (i / 20)), i % 16));
    for (Sprite* s : crowd) s->SetCollisionType(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        // One iteration is the whole crowd's sweep, so the reported time is for all n sprites and
        // not for one.
        for (Sprite* s : crowd) {
            s->ResetCollisionRecord();
            s->CollideWithSprites(&scene.map);
        }
    }
}
BENCHMARK(BM_SpriteSweeps)->Args({1, 100})->Args({0, 100});

void BM_WalkerRays(benchmark::State& state) {
    Scene scene;
    Sprite* walker = scene.Add(100, 100, 0);
    // The walker has list 0 to itself; the 60 others spread over lists 1 to 15, four in each.
    for (int i = 0; i < 60; ++i) scene.Add(static_cast<float>(40 * (i % 10)), static_cast<float>(40 * (i / 10)), 1 + i % 15);
    for (auto _ : state) {
        for (std::uint32_t d = RIGHT; d <= UP; ++d) benchmark::DoNotOptimize(walker->RayTest(d, 15, 2));
    }
}
BENCHMARK(BM_WalkerRays);

}  // namespace
