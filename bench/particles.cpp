// A level's particle burst (1200 particles, as the game's template holds)
// updated and drawn once per iteration into a 1024 x 768 back buffer, with
// and without map collisions; and a frame's polls of 256 buffered items.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Node.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/ParticleWorld.h"

namespace {

// Stands in for the game's map and screen with one fixed map at the origin, so the timing holds
// the particle system's own work and not a level's lookups. Pixels go to a surface in memory.
class BenchWorld : public ParticleWorld {
public:
    BenchWorld() : screen(1024, 768) {}
    ParticleMapKind MapKind(const node*) override { return ParticleMapKind::Standard; }
    float MapWorldX(const node*) override { return 0; }
    float MapWorldY(const node*) override { return 0; }
    bool MapGrid(const node*, ParticleMapGrid* g) override {
        *g = ParticleMapGrid{1024, 768, 128, 9, 7};
        return true;
    }
    // The two cell arguments are ignored, so whichever cell is asked for reports the same single
    // floor. The shape is a local and lasts only for the visit: a visitor must not keep its
    // address.
    void ForEachShapeInCell(const node*, std::int32_t, std::int32_t,
                            const ParticleShapeVisitor& visit) override {
        ParticleShape floor;
        floor.x1 = 0;
        floor.x2 = 1024;
        floor.y1 = floor.y2 = 700;
        // Points toward smaller y, the side the particles come from: the emitter sits at y 400 and
        // the floor at 700.
        floor.normalY = -1;
        visit(floor);
    }
    float ViewportX() override { return 0; }
    float ViewportY() override { return 0; }
    bool LockPixels(std::int32_t* w, std::int32_t* h) override {
        *w = screen.Width();
        *h = screen.Height();
        return true;
    }
    void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref c) override {
        screen.SetPixel(x, y, platform::PixelFromColorref(c));
    }
    platform::Surface screen;
    node map;
};

// Gives a dead particle a new life of 120, so the burst does not die out however many iterations
// the library chooses to run.
void Restart(node* owner) {
    Particle* p = ParticleFromOwner(owner);
    if (p->IsDead()) p->SetLife(120);
}

void BurstUpdateAndDraw(benchmark::State& state) {
    BenchWorld world;
    SetParticleWorld(&world);
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(1);
    BehaviorFunctionTable[0] = &Restart;
    // The index of the last entry, not a count: 0 for one function, and -1 once the table is gone.
    BehaviorFunctionLastIndex = 0;
    ParticleSystem system(1200, -1, 0);
    system.SetMapObject(&world.map);
    system.SetPosition(512, 400);
    system.SetGravity(0.05f);
    int i = 0;
    for (Particle& p : system.particles) {
        p.SetLife(120);
        p.SetColors(0x00FFFF, 0xFF0000);
        // Angles run through 0 to 359 and speeds through 1 to 7. As 360 and 7 share no factor, no
        // two of the 1200 particles get the same pair: particle 7 has angle 7 and speed 1,
        // particle 367 has angle 7 and speed 4.
        p.SetAngle(static_cast<float>(i % 360));
        p.SetSpeed(1.0f + static_cast<float>(i % 7));
        p.SetCollidesWithMap(state.range(0) ? 1 : 0);
        p.SetBounces(1);
        ++i;
    }
    for (auto _ : state) {
        system.UpdateAndDraw();
        benchmark::DoNotOptimize(world.screen.Pixels());
    }
    // The world is a local of this function, so the global pointer to it has to be cleared before
    // the return.
    SetParticleWorld(nullptr);
    FreeFunctionTable(BehaviorFunctionTable);
    BehaviorFunctionTable = nullptr;
    BehaviorFunctionLastIndex = -1;
}
BENCHMARK(BurstUpdateAndDraw)->Arg(0)->Arg(1);

void FullBufferPolls(benchmark::State& state) {
    platform::ScriptedDevice keyDevice, mouseDevice;
    Keyboard keyboard(keyDevice);
    Mouse mouse(mouseDevice, Rect{0, 0, 1024, 768});
    KeyEvent keyEvents[kFrameEventCapacity];
    MouseEvent mouseEvents[kFrameEventCapacity];
    std::vector<platform::DeviceItem> keys, moves;
    // 256 steps give each value of an 8-bit key code exactly once.
    for (std::uint32_t n = 0; n < 256; ++n) {
        keys.push_back(platform::ScriptedDevice::Key(static_cast<std::uint8_t>(n), n % 2 == 0));
        // Every third item, from n = 0 on, is a button item and the others are moves of 3 or -3,
        // so 86 button items are mixed with 170 moves.
        moves.push_back(n % 3 ? platform::ScriptedDevice::MoveX(n % 2 ? 3 : -3)
                              : platform::ScriptedDevice::Button(n % 3, n % 2 == 0));
    }
    for (auto _ : state) {
        // The scripts are set again before each pair of polls, with the timer stopped so that only
        // the polls are measured.
        state.PauseTiming();
        keyDevice.Script(platform::PollResult::Ok, keys);
        mouseDevice.Script(platform::PollResult::Ok, moves);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mouse.Poll(mouseEvents));
        benchmark::DoNotOptimize(keyboard.Poll(keyEvents));
    }
}
BENCHMARK(FullBufferPolls);

}  // namespace
