// What a frame costs, as a ratio to one copy of the screen (1024 x 768 x 32)
// timed in the same iterations, so that a busy machine moves both alike:
//
// - BM_Level/<name>: every level of the game, started headless as the
//   program starts it (QUORVEL_LEVEL) over the embedded content, one frame
//   per iteration: the first kLevelFrames frames after its fade-in, the same
//   frames in every run (a level's frames cost more in some moments than in
//   others, as when the opening's slides rise). "Network" runs with a stand-in session
//   behind the engine's network service that has every player's input at
//   once, so that its frames run as they do in a game between two machines.
// - BM_Sprites/<side>/<n>: n colour-keyed 32 x 32 sprites over a full-screen
//   background, in the engine's frame (update, draw, headless present) and
//   with SDL's keyed SDL_BlitSurface and its software renderer drawing the
//   same pixels over the same background, presenting as the engine's
//   headless present does (the picture stays where it was drawn). The
//   engine draws into a back buffer of its own layout (rows set apart) that
//   does not remember what it drew; SDL into the surface SDL makes.
// - BM_Particles/<n>: n particles that bounce off a map's shapes, in the
//   engine's frame.
// - BM_SpriteRatios: the 1000-sprite frame against both SDL paths and the
//   cost of each added sprite (100 to 10,000) on each side, in one run.
//
// Counter "copies" is the median frame over the median copy.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/NetworkServices.h"
#include "engine/core/Random.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/Frame.h"
#include "engine/frame/GameEntry.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/Clock.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Map.h"
#include "engine/world/Particle.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/ScreenEffects.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "game/GameVariables.h"
#include "tests/support/LevelWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSide = 32;
constexpr std::uint32_t kKeyPixel = 0x00FF00FF;  // 0x00RRGGBB, as both sides store pixels

double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The screen copy every figure is divided by.
class ScreenCopy {
public:
    ScreenCopy() : from_(kWidth * kHeight, 0x00336699), to_(kWidth * kHeight) {}
    double Time() {
        const auto t0 = Clock::now();
        std::memcpy(to_.data(), from_.data(), from_.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
        return Micros(t0, Clock::now());
    }

private:
    std::vector<std::uint32_t> from_, to_;
};

// Runs `frame` once per iteration, timed by hand; after every batch of
// frames a batch of screen copies is timed, so that both meet the machine as
// it is at the time and each runs with its own memory at hand. Reports the
// medians and their ratio.
void MeasureFrames(benchmark::State& state, const std::function<void()>& frame,
                   const std::function<void()>& between = nullptr) {
    constexpr int kBatch = 16;
    ScreenCopy copy;
    std::vector<double> frames, copies;
    int inBatch = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        frames.push_back(Micros(t0, t1));
        state.SetIterationTime(Micros(t0, t1) * 1e-6);
        if (between) between();
        if (++inBatch == kBatch) {
            inBatch = 0;
            for (int i = 0; i < kBatch; ++i) copies.push_back(copy.Time());
        }
    }
    if (copies.empty())
        for (int i = 0; i < kBatch; ++i) copies.push_back(copy.Time());
    const double f = Median(frames), c = Median(copies);
    state.counters["frame_us"] = f;
    state.counters["copy_us"] = c;
    state.counters["copies"] = c > 0 ? f / c : 0;
}

// ---- the game's levels ----

// The other machine of a versus game, always on time: a session is open, this
// machine hosts it and every frame's input of every player is there at once.
class StandInSession final : public NetworkServices {
public:
    bool HasSession() const override { return true; }
    bool IsHost() const override { return true; }
    bool IsJoined() const override { return true; }
    bool TakeFrameInputsReady() override { return true; }
};

// The program started headless at one level, as `QUORVEL_LEVEL=<name>` starts
// it, run until that level is current and its fade-in is over.
class GameRun {
public:
    explicit GameRun(const std::string& level) {
        lockDir_ = std::filesystem::temp_directory_path() / ("quorvel-bench-levels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(lockDir_);
        ::setenv("QUORVEL_LOCK_DIR", lockDir_.c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::setenv("QUORVEL_LEVEL", level.c_str(), 1);
        platform::SetClock(&clock_);
        auto device = std::make_unique<platform::HeadlessVideo>();
        video_ = device.get();
        platform::SetVideoDevice(std::move(device));
        SetNetworkServices(&session_);
        // The game's values as a new process has them: an earlier run of
        // the same level may have ended its game (no lives left).
        SetInitialGameVariables();
        saved_ = GameCallbacks;
        GameCallbacks = GameCallbackSlots{};
        InstallGameCallbacks(GameCallbacks);
        int exitCode = 0;
        started_ = StartApplication({}, &exitCode);
        ::unsetenv("QUORVEL_LEVEL");
        if (!started_) return;
        for (int pass = 0; pass < 400 && !Shown(level); ++pass) Pass();
        shown_ = Shown(level);
    }
    ~GameRun() {
        if (started_) ShutdownApplication();
        GameCallbacks = saved_;
        SetNetworkServices(nullptr);
        platform::SetVideoDevice(nullptr);
        platform::SetClock(nullptr);
        std::filesystem::remove_all(lockDir_);
    }
    bool Ready() const { return started_ && shown_; }
    // One pass of the main loop: the pending switches, then a frame.
    void Pass() {
        ApplicationGame& game = *TheApplicationGame;
        for (int chained = 0; chained < 64 && game.IsLevelChangePending() && !AnyScreenEffectRunning(); ++chained) {
            SwitchApplicationLevel(!switched_);
            switched_ = true;
        }
        game.BeginFrameTime();
        game.RunFrame();
        game.EndFrameTime();
        game.LimitFrameRate();
    }
    void Frame() { TheApplicationGame->RunFrame(); }
    // The rest of the main loop's pass around a frame, not timed.
    void AroundFrame() {
        ApplicationGame& game = *TheApplicationGame;
        game.EndFrameTime();
        game.LimitFrameRate();
        game.BeginFrameTime();
    }

private:
    bool Shown(const std::string& level) const {
        return !TheApplicationGame->IsLevelChangePending() && !AnyScreenEffectRunning() && CurrentLevel &&
               CurrentLevel->name.Equals(level.c_str());
    }
    std::filesystem::path lockDir_;
    platform::FakeClock clock_;
    platform::HeadlessVideo* video_ = nullptr;
    StandInSession session_;
    GameCallbackSlots saved_;
    bool started_ = false;
    bool shown_ = false;
    bool switched_ = false;
};

const char* const kLevels[] = {"Opening",          "Menu",           "Main_Game",       "Main_Game_Easy",
                               "Main_Game_Difficult", "Survival_Mode", "Network",         "End_Game_Normal",
                               "End_Game_Easy",    "End_Game_Difficult", "End_Game_Lose", "End_Game_Surv",
                               "End_Game_Lose100", "End_Game_Surv100", "End_Game_Hax",    "instruct1",
                               "instruct2",        "instruct3",      "instruct4",       "instruct5",
                               "instruct6",        "story",          "halloffameinfo"};

// A minute of the level at 60 frames a second.
constexpr int kLevelFrames = 3600;

void BM_Level(benchmark::State& state, const std::string& level) {
    GameRun run(level);
    if (!run.Ready()) {
        state.SkipWithError("the level did not start and fade in");
        return;
    }
    MeasureFrames(state, [&] { run.Frame(); }, [&] { run.AroundFrame(); });
}

// ---- sprites: the engine against SDL ----

// A disc on the key colour, as most sprites are a shape on a keyed square.
std::vector<std::uint32_t> SpritePixels() {
    std::vector<std::uint32_t> p(kSide * kSide, kKeyPixel);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
            if (dx * dx + dy * dy <= kSide * kSide) p[y * kSide + x] = 0x00FF8000u + static_cast<std::uint32_t>(x * 4);
        }
    return p;
}

// Tiles of two greys under everything.
std::vector<std::uint32_t> BackgroundPixels() {
    std::vector<std::uint32_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = ((x / 64 + y / 64) % 2) ? 0x00303840u : 0x00404850u;
    return p;
}

std::vector<std::pair<int, int>> Positions(int n) {
    std::vector<std::pair<int, int>> p;
    Random r;
    r.SetSeed(7);
    for (int i = 0; i < n; ++i) p.emplace_back(r.NextInt(kWidth - kSide), r.NextInt(kHeight - kSide));
    return p;
}

platform::Surface SurfaceOf(const std::vector<std::uint32_t>& pixels, int w, int h) {
    platform::Surface s(w, h);
    std::memcpy(s.Pixels(), pixels.data(), pixels.size() * sizeof(std::uint32_t));
    return s;
}

// A level of one master map and n sprites in the 16 display lists, run by the
// engine's frame and presented by the headless backend.
class EngineSprites {
public:
    explicit EngineSprites(int n) : world(kWidth, kHeight), image(SurfaceOf(SpritePixels(), kSide, kSide)) {
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        world.maps.bitmaps["BACK"] = SurfaceOf(BackgroundPixels(), kWidth, kHeight);
        image.SetColorKey(platform::ColorrefFromPixel(kKeyPixel));
        EmptySpriteDataTable();
        SpriteData& entry = SpriteDataTable[0];
        entry.SetAnimationCount(1);
        entry.GetAnimation(0)->SetFrameCount(1);
        ::Frame* f = entry.GetAnimation(0)->GetFrame(0);
        f->width = f->height = kSide;
        f->delay = 1;
        f->useColorKey = 1;
        f->surface = &image;
        level = level_world::MasterMapLevel(kWidth, kHeight, "back", "BACK");
        for (auto [x, y] : Positions(n)) {
            auto* t = new Sprite();
            t->SetMap("back");
            t->SetSpriteData(0);
            t->SetX(static_cast<float>(x));
            t->SetY(static_cast<float>(y));
            t->SetDisplayList(x % kDisplayListCount);
            level->AddSprite(t);
        }
    }
    ~EngineSprites() {
        SpriteDataTable[0].GetAnimation(0)->GetFrame(0)->surface = nullptr;
        level->ClearContents();
        CurrentLevel = nullptr;
        platform::SetVideoDevice(nullptr);
    }
    void Frame() { RunFrame(); }

    level_world::Installed world;
    platform::Surface image;
    std::unique_ptr<GameNode> level;
};

SDL_Surface* SdlSurfaceOf(const std::vector<std::uint32_t>& pixels, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, pixels.data() + y * w, w * 4);
    return s;
}

// The same picture drawn by SDL into a surface of the screen's size: the
// background copied, then the keyed sprites.
class SdlSprites {
public:
    SdlSprites(int n, bool renderer) : positions(Positions(n)) {
        target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        background = SdlSurfaceOf(BackgroundPixels(), kWidth, kHeight);
        sprite = SdlSurfaceOf(SpritePixels(), kSide, kSide);
        SDL_SetColorKey(sprite, SDL_TRUE, kKeyPixel);
        if (!renderer) return;
        soft = SDL_CreateSoftwareRenderer(target);
        backgroundTexture = SDL_CreateTextureFromSurface(soft, background);
        spriteTexture = SDL_CreateTextureFromSurface(soft, sprite);
    }
    ~SdlSprites() {
        if (spriteTexture) SDL_DestroyTexture(spriteTexture);
        if (backgroundTexture) SDL_DestroyTexture(backgroundTexture);
        if (soft) SDL_DestroyRenderer(soft);
        SDL_FreeSurface(sprite);
        SDL_FreeSurface(background);
        SDL_FreeSurface(target);
    }
    void Frame() {
        if (soft) {
            SDL_RenderCopy(soft, backgroundTexture, nullptr, nullptr);
            for (auto [x, y] : positions) {
                SDL_Rect dst{x, y, kSide, kSide};
                SDL_RenderCopy(soft, spriteTexture, nullptr, &dst);
            }
            SDL_RenderPresent(soft);
            return;
        }
        SDL_BlitSurface(background, nullptr, target, nullptr);
        for (auto [x, y] : positions) {
            SDL_Rect dst{x, y, kSide, kSide};
            SDL_BlitSurface(sprite, nullptr, target, &dst);
        }
        benchmark::DoNotOptimize(target->pixels);
    }
    std::vector<std::pair<int, int>> positions;
    SDL_Surface* target = nullptr;
    SDL_Surface* background = nullptr;
    SDL_Surface* sprite = nullptr;
    SDL_Renderer* soft = nullptr;
    SDL_Texture* backgroundTexture = nullptr;
    SDL_Texture* spriteTexture = nullptr;
};

void BM_SpritesEngine(benchmark::State& state) {
    EngineSprites scene(static_cast<int>(state.range(0)));
    MeasureFrames(state, [&] { scene.Frame(); });
}

void BM_SpritesSdlBlit(benchmark::State& state) {
    SdlSprites scene(static_cast<int>(state.range(0)), false);
    MeasureFrames(state, [&] { scene.Frame(); });
}

void BM_SpritesSdlRenderer(benchmark::State& state) {
    SdlSprites scene(static_cast<int>(state.range(0)), true);
    MeasureFrames(state, [&] { scene.Frame(); });
}

// The engine's frame against SDL's for the same sprites, in turns of a few
// frames each so that a change in the machine's load meets both: the 1000-sprite frame
// against both SDL paths, and the cost of each sprite added from 100 to
// 10,000 on each side. (The engine's scenes share the one current level, so
// they are made one at a time.)
void BM_SpriteRatios(benchmark::State& state) {
    auto time = [](const std::function<void()>& f) {
        const auto t0 = Clock::now();
        f();
        return Micros(t0, Clock::now());
    };
    struct Pair {
        double engine = 0, blit = 0, renderer = 0;
    };
    auto measure = [&](int n, int runs, bool renderer) {
        std::vector<double> e, b, r;
        SdlSprites blit(n, false);
        std::unique_ptr<SdlSprites> soft = renderer ? std::make_unique<SdlSprites>(n, true) : nullptr;
        EngineSprites engine(n);
        // In batches, so that each side runs with its own memory at hand.
        constexpr int kBatch = 16;
        for (int done = 0; done < runs; done += kBatch) {
            for (int i = 0; i < kBatch; ++i) e.push_back(time([&] { engine.Frame(); }));
            for (int i = 0; i < kBatch; ++i) b.push_back(time([&] { blit.Frame(); }));
            if (soft)
                for (int i = 0; i < kBatch; ++i) r.push_back(time([&] { soft->Frame(); }));
        }
        return Pair{Median(e), Median(b), Median(r)};
    };
    for (auto _ : state) {
        const Pair p100 = measure(100, 320, false);
        const Pair p1000 = measure(1000, 160, true);
        const Pair p10000 = measure(10000, 96, false);
        state.counters["engine1000_vs_sdl_blit"] = p1000.engine / p1000.blit;
        state.counters["engine1000_vs_sdl_renderer"] = p1000.engine / p1000.renderer;
        const double enginePerSprite = (p10000.engine - p100.engine) / 9900.0;
        const double sdlPerSprite = (p10000.blit - p100.blit) / 9900.0;
        state.counters["engine_ns_per_sprite"] = enginePerSprite * 1000.0;
        state.counters["sdl_blit_ns_per_sprite"] = sdlPerSprite * 1000.0;
        state.counters["per_sprite_vs_sdl"] = sdlPerSprite > 0 ? enginePerSprite / sdlPerSprite : 0;
    }
}

// ---- particles ----

void KeepBouncing(node* owner) {
    Particle* p = ParticleFromOwner(owner);
    if (!p->IsDead()) return;
    p->SetLife(240);
    p->SetAngle(static_cast<float>((reinterpret_cast<std::uintptr_t>(p) / sizeof(Particle)) % 360));
    p->SetSpeed(2.0f + static_cast<float>((reinterpret_cast<std::uintptr_t>(p) / sizeof(Particle)) % 5));
}

// A master map with a floor, walls and posts in its collision grid, and one
// system of n particles that bounce off them.
class EngineParticles {
public:
    explicit EngineParticles(int n) : world(kWidth, kHeight) {
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        world.maps.bitmaps["BACK"] = SurfaceOf(BackgroundPixels(), kWidth, kHeight);
        savedTable = BehaviorFunctionTable;
        savedLast = BehaviorFunctionLastIndex;
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(1);
        BehaviorFunctionTable[0] = &KeepBouncing;
        BehaviorFunctionLastIndex = 0;
        level = level_world::MasterMapLevel(kWidth, kHeight, "back", "BACK");
        auto* map = static_cast<Map*>(level->maps.First());
        map->SetCellSize(64);
        map->AddCollisionSegment(CollisionSegment(0, 740, 1024, 740, 0, 0, 0));
        map->AddCollisionSegment(CollisionSegment(20, 0, 20, 768, 0, 0, 0));
        map->AddCollisionSegment(CollisionSegment(1004, 768, 1004, 0, 0, 0, 0));
        for (int i = 0; i < 12; ++i)
            map->AddCollisionCircle(CollisionCircle(static_cast<float>(80 + 80 * i), 500.0f, 18.0f, 0, 0));
        auto* system = new ParticleSystem(static_cast<std::uint32_t>(n), -1, 0);
        system->SetMapObject(map);
        system->SetPosition(512, -300);  // y points up from the map's top
        system->SetGravity(0.05f);
        int i = 0;
        for (Particle& p : system->particles) {
            p.SetLife(60 + static_cast<std::uint32_t>(i % 180));
            p.SetColors(0x00FFFF, 0x0000FF);
            p.SetAngle(static_cast<float>(i % 360));
            p.SetSpeed(2.0f + static_cast<float>(i % 5));
            p.SetSize(2);
            p.SetCollidesWithMap(1);
            p.SetBounces(1);
            ++i;
        }
        level->AddParticleSystem(system);
    }
    ~EngineParticles() {
        level->ClearContents();
        CurrentLevel = nullptr;
        FreeFunctionTable(BehaviorFunctionTable);
        BehaviorFunctionTable = savedTable;
        BehaviorFunctionLastIndex = savedLast;
        platform::SetVideoDevice(nullptr);
    }
    level_world::Installed world;
    std::unique_ptr<GameNode> level;
    BehaviorFunction* savedTable = nullptr;
    std::int32_t savedLast = -1;
};

void BM_Particles(benchmark::State& state) {
    EngineParticles scene(static_cast<int>(state.range(0)));
    // Past the first bursts, into the frames where they fall and bounce.
    for (int i = 0; i < 60; ++i) RunFrame();
    MeasureFrames(state, [] { RunFrame(); });
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const char* level : kLevels)
        benchmark::RegisterBenchmark((std::string("BM_Level/") + level).c_str(),
                                     [name = std::string(level)](benchmark::State& s) { BM_Level(s, name); })
            ->Iterations(kLevelFrames)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    for (const char* side : {"Engine", "SdlBlit", "SdlRenderer"}) {
        auto* b = benchmark::RegisterBenchmark((std::string("BM_Sprites/") + side).c_str(),
                                               side[0] == 'E'   ? BM_SpritesEngine
                                               : side[3] == 'B' ? BM_SpritesSdlBlit
                                                                : BM_SpritesSdlRenderer);
        b->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_Particles", BM_Particles)
        ->Arg(300)
        ->Arg(1200)
        ->Arg(4800)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SpriteRatios", BM_SpriteRatios)->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
