// The program's start-up under the headless backend, from the engine entry to
// the first presented frame of the opening level: the game's callbacks, the
// embedded game file, the display, the tables, the level list, the first
// level switch (its whole scene) and one frame. The shut-down after it is
// not timed. The fake clock lets the entry's one-second pause pass at once.
// BM_ProcessStartup runs the program itself for one frame (QUORVEL_FRAMES=1):
// loading, start-up, the frame and the exit, as a user's command would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/platform/Clock.h"
#include "engine/platform/headless/HeadlessVideo.h"

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
    const std::string lockDir = (std::filesystem::temp_directory_path() / "quorvel-bench-startup").string();
    std::filesystem::create_directories(lockDir);
    ::setenv("QUORVEL_LOCK_DIR", lockDir.c_str(), 1);
    ::setenv("QUORVEL_VIDEO", "headless", 1);
    const GameCallbackSlots saved = GameCallbacks;
    for (auto _ : state) {
        platform::FakeClock clock;
        platform::SetClock(&clock);
        auto device = std::make_unique<platform::HeadlessVideo>();
        platform::HeadlessVideo* video = device.get();
        platform::SetVideoDevice(std::move(device));
        GameCallbacks = GameCallbackSlots{};

        const auto begin = std::chrono::steady_clock::now();
        InstallGameCallbacks(GameCallbacks);
        int exitCode = 0;
        if (!StartApplication({}, &exitCode)) {
            state.SkipWithError("the start-up failed");
            break;
        }
        const std::uint64_t presentsBefore = video->PresentCount();
        ApplicationGame& game = *TheApplicationGame;
        if (game.IsLevelChangePending()) SwitchApplicationLevel(true);
        game.BeginFrameTime();
        game.RunFrame();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(video->LastPresentedImage());
        if (video->PresentCount() == presentsBefore) state.SkipWithError("no frame was presented");
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());

        ShutdownApplication();
        platform::SetVideoDevice(nullptr);
        platform::SetClock(nullptr);
    }
    GameCallbacks = saved;
    std::filesystem::remove_all(lockDir);
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProcessStartup(benchmark::State& state) {
    const std::string lockDir = (std::filesystem::temp_directory_path() / "quorvel-bench-process").string();
    std::filesystem::create_directories(lockDir);
    const std::string lockVariable = "QUORVEL_LOCK_DIR=" + lockDir;
    std::string program = QUORVEL_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    std::string headless = "QUORVEL_HEADLESS=1", frames = "QUORVEL_FRAMES=1", lock = lockVariable;
    char* envp[] = {headless.data(), frames.data(), lock.data(), nullptr};
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    std::filesystem::remove_all(lockDir);
}
BENCHMARK(BM_ProcessStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
