// One whole frame of a synthetic level (a 1024 x 768 master map and n
// colour-keyed 32 x 32 sprites, update and draw) in the headless backend;
// beside it SDL's own software renderer drawing the same keyed sprites onto
// an off-screen surface, and a plain copy of one 1024 x 768 x 32 frame.
// BM_FrameRatios prints how the three compare.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/Frame.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "tests/support/LevelWorld.h"

namespace {

// Draws the same keyed sprites through the engine's frame and through SDL's software renderer, and
// times both beside a plain memory copy. Both scenes take their places from one seeded list, so
// the pictures can be compared. EngineLevel works through globals (the video device, the sprite
// table and CurrentLevel), so only one may be alive at a time, while SdlScene keeps everything in
// its own members. BM_FrameRatios therefore builds its scenes one after another, each in its own
// block.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSide = 32;
// Red and blue are equal here, so the value reads the same in COLORREF and in 0x00RRGGBB order.
constexpr std::uint32_t kKey = 0x00FF00FF;

// Sprite positions, the same for both renderers.
std::vector<std::pair<int, int>> Positions(int n) {
    std::vector<std::pair<int, int>> p;
    Random r;
    r.SetSeed(7);
    // The limits, 992 and 736, leave room for a whole 32-pixel sprite inside the screen.
    for (int i = 0; i < n; ++i) p.emplace_back(r.NextInt(kWidth - kSide), r.NextInt(kHeight - kSide));
    return p;
}

class EngineLevel {
public:
    explicit EngineLevel(int n) : world(kWidth, kHeight), image(kSide, kSide) {
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        world.maps.AddBitmap("BACK", kWidth, kHeight, 0x00303030);
        // COLORREF keeps red in the low byte, so this is red FF, green 80, blue 0: the orange
        // SdlScene writes as 0x00FF8000.
        image.Fill(platform::PixelFromColorref(0x000080FF));
        image.FillRect(Rect{0, 0, 8, 8}, platform::PixelFromColorref(kKey));
        image.SetColorKey(platform::PixelFromColorref(kKey));
        EmptySpriteDataTable();
        SpriteData& entry = SpriteDataTable[0];
        entry.SetAnimationCount(1);
        entry.GetAnimation(0)->SetFrameCount(1);
        Frame* f = entry.GetAnimation(0)->GetFrame(0);
        f->width = f->height = kSide;
        f->delay = 1;
        f->useColorKey = 1;
        // The table entry borrows the image member, so the destructor has to clear this pointer
        // before image is destroyed.
        f->surface = &image;
        level = std::make_unique<GameNode>();
        // RunFrame takes no arguments; the level to run is set through this global.
        CurrentLevel = level.get();
        level->SetWorldWidth(kWidth);
        level->SetWorldHeight(kHeight);
        level->viewPort.SetViewWidth(kWidth);
        level->viewPort.SetViewHeight(kHeight);
        // The first name is the one sprites refer to in SetMap, the second is the bitmap
        // registered above.
        Map m("back", "BACK", kMapMaster, 0, 0, 0, 0, 0, 0, 0, 0);
        level->AddMap(new Map(m));
        for (auto [x, y] : Positions(n)) {
            Sprite t;
            t.SetMap("back");
            t.SetSpriteData(0);
            t.SetX(static_cast<float>(x));
            t.SetY(static_cast<float>(y));
            // Spreads the sprites over lists 0 to 15 by position; x = 37 goes to list 5.
            t.SetDisplayList(x % 16);
            level->AddSprite(new Sprite(t));
        }
    }
    // The members are destroyed after this body, so the global pointers to image and level are
    // cleared while both still exist.
    ~EngineLevel() {
        SpriteDataTable[0].GetAnimation(0)->GetFrame(0)->surface = nullptr;
        level->ClearContents();
        CurrentLevel = nullptr;
    }
    level_world::Installed world;
    platform::Surface image;
    std::unique_ptr<GameNode> level;
};

class SdlScene {
public:
    explicit SdlScene(int n) : positions(Positions(n)) {
        target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(target);
        SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(sprite, nullptr, 0x00FF8000);
        SDL_Rect corner{0, 0, 8, 8};
        SDL_FillRect(sprite, &corner, 0x00FF00FF);
        // The key must be set before the texture is made, because SDL turns keyed pixels
        // transparent during that conversion. The texture holds its own copy, so the surface can
        // be freed right after.
        SDL_SetColorKey(sprite, SDL_TRUE, 0x00FF00FF);
        texture = SDL_CreateTextureFromSurface(renderer, sprite);
        SDL_FreeSurface(sprite);
    }
    // Goes from user to used: the texture belongs to the renderer, and the renderer draws into
    // target without owning it.
    ~SdlScene() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    void Draw() {
        // The same grey as the engine's BACK bitmap, but cleared here rather than copied from a
        // picture.
        SDL_SetRenderDrawColor(renderer, 0x30, 0x30, 0x30, 0xFF);
        SDL_RenderClear(renderer);
        for (auto [x, y] : positions) {
            SDL_Rect dst{x, y, kSide, kSide};
            SDL_RenderCopy(renderer, texture, nullptr, &dst);
        }
        // SDL may queue the copies until now, so presenting inside Draw keeps their cost in the
        // timed call.
        SDL_RenderPresent(renderer);
    }
    std::vector<std::pair<int, int>> positions;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

void BM_EngineFrame(benchmark::State& state) {
    EngineLevel level(static_cast<int>(state.range(0)));
    for (auto _ : state) RunFrame();
    // Counts sprites as items, so the reported rate is sprites drawn per second, background cost
    // included.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SdlSoftwareRenderer(benchmark::State& state) {
    SdlScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.Draw();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SdlSoftwareRenderer)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
    // One frame is 1024 x 768 x 4 = 3,145,728 bytes.
    std::vector<std::uint32_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// Returns the mean over calls, which must be above zero. The first call is left out of the time,
// so one-time work and cold caches don't weigh on the mean.
template <class F>
double MicrosecondsPerCall(F f, int calls) {
    f();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / calls;
}

// The ratios the frame is held to: the engine's frame of 1000 sprites against
// SDL's renderer, 300 sprites against a frame copy, and 1000 against 100.
void BM_FrameRatios(benchmark::State& state) {
    std::vector<std::uint32_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
    double copy = 0, sdl = 0, e100 = 0, e300 = 0, e1000 = 0;
    for (auto _ : state) {
        copy = MicrosecondsPerCall([&] { std::memcpy(b.data(), a.data(), a.size() * 4); }, 50);
        {
            // The scene is built outside the timed calls and freed at the end of the block, before
            // the next one is set up.
            SdlScene scene(1000);
            sdl = MicrosecondsPerCall([&] { scene.Draw(); }, 20);
        }
        {
            EngineLevel level(100);
            e100 = MicrosecondsPerCall([] { RunFrame(); }, 20);
        }
        {
            EngineLevel level(300);
            e300 = MicrosecondsPerCall([] { RunFrame(); }, 20);
        }
        {
            EngineLevel level(1000);
            e1000 = MicrosecondsPerCall([] { RunFrame(); }, 20);
        }
    }
    // Below 1 the engine's frame is the faster one.
    state.counters["frame1000_vs_sdl"] = e1000 / sdl;
    state.counters["frame300_vs_memcpy"] = e300 / copy;
    // The background costs the same in both frames, so ten times the sprites need not mean ten
    // times the time: 500 against 100 microseconds gives 5.
    state.counters["frame1000_vs_frame100"] = e1000 / e100;
}
// One iteration is enough, as the body repeats and averages its own calls; further ones would only
// overwrite the earlier figures.
BENCHMARK(BM_FrameRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
