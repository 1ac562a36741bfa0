// The per-frame costs of sprites: swept shape tests at a sprite's speed, and
// lookups by name through the display lists.
#include <benchmark/benchmark.h>

#include "engine/core/Node.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"

namespace {

// Measures a sweep that finds nothing, the costliest outcome. Even at speed 16 the mover at y 0
// stays far from the wall, which starts at y 1000. Both shapes are built inside the loop, so their
// construction is part of the time.
void SegmentAgainstSegment(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0));
    for (auto _ : state) {
        CollisionSegment mover(0, 0, 32, 0, 0, 0, 0);
        CollisionSegment wall(16, 1000, 16, 1100, 0, 0, 0);  // never reached: every step is taken
        benchmark::DoNotOptimize(mover.SweepAgainstSegment(wall, 0, 0, 0, 0, 0, speed, speed));
    }
}
BENCHMARK(SegmentAgainstSegment)->Arg(1)->Arg(4)->Arg(16);

void CircleAgainstSegment(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0));
    for (auto _ : state) {
        CollisionCircle mover(0, 0, 8, 0, 0);
        // A level wall at y 1000, as far out of reach as the one in the segment test.
        CollisionSegment wall(-50, 1000, 50, 1000, 0, 0, 0);
        benchmark::DoNotOptimize(mover.SweepAgainstSegment(wall, 0, 0, 0, 0, 0, speed, speed));
    }
}
BENCHMARK(CircleAgainstSegment)->Arg(1)->Arg(4)->Arg(16);

class Lists : public SpriteWorld {
public:
    NodeList* DisplayList(std::int32_t i) override { return &lists[i]; }
    NodeList lists[kDisplayListCount];
};

void FindByName(benchmark::State& state) {
    Lists level;
    SetSpriteWorld(&level);
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = new Sprite();
        // Only the last sprite made carries the name looked for. With 100 sprites that is i = 99;
        // the other 99 are named "monster" and have to be told apart from it.
        s->SetName(i + 1 == state.range(0) ? "last" : "monster");
        s->SetDisplayList(i % kDisplayListCount);
        InsertSpriteByPriority(level.lists[s->GetDisplayList()], s);
    }
    for (auto _ : state) benchmark::DoNotOptimize(FindSpriteByName("last"));
    // Cleared while the world is still set, and before the local lists go out of scope.
    for (auto& l : level.lists) l.Clear();
    SetSpriteWorld(nullptr);
}
BENCHMARK(FindByName)->Arg(100)->Arg(1000);

}  // namespace
