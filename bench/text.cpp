// Text hot paths: a status text drawn every frame, a page of text that stays
// as it is and one whose number changes every frame (composed anew each
// time), and the font rebuild that every font setter of a scene text runs.
#include <benchmark/benchmark.h>

#include <algorithm>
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

namespace {
constexpr const char* kPage =
    "For a hundred years the valley kept its gates shut, and the creatures of the northern hills stayed on their "
    "side of the wall.\n\nThen, one autumn night, the northern gate gave way. The old walls had long since crumbled, "
    "and the creatures came down the slope in columns of ten, looking for the road to the lowlands.\n\nThe valley "
    "has no army left, only its builders and the old craft of the towers. Every creature that reaches the lowland "
    "road is a village lost. Build well, keep the path long, and hold the valley until the last wave has fallen.";
}  // namespace

// A page's text over the same background every frame, as a page draws it.
static void BM_DrawPageText(benchmark::State& state) {
    BenchWorld world;
    SetTextWorld(&world);
    const platform::Surface background = [] {
        platform::Surface s(1024, 768);
        for (int i = 0; i < 1024 * 768; ++i) s.Pixels()[i] = 0x00203040u + static_cast<std::uint32_t>(i % 7);
        return s;
    }();
    Variable v;
    v.SetDisplayType(RespectingWords);
    v.SetFontHeight(16.0f);
    v.SetFrame(80, 120, 940, 640);
    v.SetString(kPage);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy_n(background.Pixels(), 1024 * 768, world.surface.Pixels());
        state.ResumeTiming();
        v.DrawScreenText();
    }
    SetTextWorld(nullptr);
}
BENCHMARK(BM_DrawPageText);

// A clock's text: another value every frame.
static void BM_DrawChangingText(benchmark::State& state) {
    BenchWorld world;
    SetTextWorld(&world);
    Variable v;
    v.SetDisplayType(RespectingWords);
    v.SetFrame(20, 20, 420, 60);
    std::int32_t n = 0;
    for (auto _ : state) {
        v.SetInt(++n);
        v.DrawScreenText();
    }
    SetTextWorld(nullptr);
}
BENCHMARK(BM_DrawChangingText);

static void BM_RebuildFont(benchmark::State& state) {
    BenchWorld world;
    SetTextWorld(&world);
    Variable v;
    for (auto _ : state) v.SetFontHeight(16.0f);
    SetTextWorld(nullptr);
}
BENCHMARK(BM_RebuildFont);
