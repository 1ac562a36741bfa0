// Text hot paths: a status text drawn every frame, and the font rebuild that
// every font setter of a scene text runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/platform/Surface.h"

namespace {
struct BenchWorld : TextWorld {
    platform::Surface surface{1024, 768};
    platform::Surface* BackSurface() override { return &surface; }
};
}  // namespace

static void BM_DrawScreenText(benchmark::State& state) {
    BenchWorld world;
    SetTextWorld(&world);
    Variable v;
    v.SetDisplayType(RespectingWords);
    v.SetFrame(20, 20, 420, 200);
    v.SetString("Wave 3 of 10   Gold 1250   Lives 18\nScore 003420\nNext monster: armoured walker");
    for (auto _ : state) v.DrawScreenText();
    SetTextWorld(nullptr);
}
BENCHMARK(BM_DrawScreenText);

static void BM_RebuildFont(benchmark::State& state) {
    BenchWorld world;
    SetTextWorld(&world);
    Variable v;
    for (auto _ : state) v.SetFontHeight(16.0f);
    SetTextWorld(nullptr);
}
BENCHMARK(BM_RebuildFont);
