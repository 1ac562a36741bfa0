// The program in a real window: for each level an Xvfb server is started and
// the game, with everything the content build made, runs in a forked child
// through the program's own entry (RunApplication) with the window backend,
// full screen as the game file asks. The child starts on that level; Esc is
// then pressed on the X server's keyboard (xdotool) until the program ends,
// and it must end with status 0 on that level. Levels run side by side, a
// stretch per test. Skips when Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/platform/Video.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "support/GameHarness.h"
#include "support/XvfbServer.h"

namespace {

using testsupport::FindProgram;
using testsupport::XvfbServer;

constexpr std::int32_t kLevels = 23;

// Child's exit codes beside the program's own 0.
enum : int {
    kNotSdl = 10,
    kRunFailed = 11,
    kOtherLevel = 12,
    kStillSwitching = 13,
    kNoWindowBackend = 14,
    kThrew = 20,
};

std::int32_t wantedLevel = 0;
bool endedOnWantedLevel = false;
bool endedSwitching = false;
void (*gameReady)() = nullptr;
void (*gameShutdown)() = nullptr;

// The game's own OnEngineReady, then the level this run is for is asked for,
// so the first switch goes there.
void ReadyThenRequestLevel() {
    if (gameReady) gameReady();
    if (wantedLevel != 0) TheGame->RequestLevelChange(wantedLevel);
}

// Where the program was when it ended.
void NoteLevelThenShutdown() {
    endedOnWantedLevel = CurrentLevel && CurrentLevel == FindLevelByNumber(wantedLevel);
    // The opening's own key function also takes Esc as a skip and asks for
    // the menu in the frame the quit is asked for; the pass that ends the
    // loop switches there first.
    if (wantedLevel == 0 && CurrentLevel && CurrentLevel == FindLevelByNumber(1)) endedOnWantedLevel = true;
    endedSwitching = TheApplicationGame && TheApplicationGame->IsLevelChangePending();
    if (gameShutdown) gameShutdown();
}

int RunLevelInWindow(std::int32_t level) {
    // The harness registers the built content and installs the game's
    // callbacks as the program's entry does; the window backend then
    // replaces its headless one. Its fake clock makes the start-up's second
    // pass at once and frames run as fast as they are made.
    GameHarness content;
    ::setenv("QUORVEL_VIDEO", "sdl", 1);
    ::unsetenv("QUORVEL_WINDOWED");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetVideoDevice(nullptr);
    if (std::string(platform::Video().BackendName()) != "sdl") return kNotSdl;
    wantedLevel = level;
    gameReady = GameCallbacks.OnEngineReady;
    gameShutdown = GameCallbacks.OnEngineShutdown;
    GameCallbacks.OnEngineReady = &ReadyThenRequestLevel;
    GameCallbacks.OnEngineShutdown = &NoteLevelThenShutdown;
    const int status = RunApplication({});
    if (status != 0) {
        std::fprintf(stderr, "level %d: the program returned %d\n", level + 1, status);
        return kRunFailed;
    }
    if (endedSwitching) return kStillSwitching;
    if (!endedOnWantedLevel) return kOtherLevel;
    return 0;
}

// A command's standard output (its first line).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, p)) out = buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The status of the child when it has ended, else -1.
int Ended(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One level's run: its own X server, the child running the program there,
// and what the keyboard has done to it.
struct LevelRun {
    std::int32_t level = 0;
    XvfbServer server;
    pid_t child = -1;
    std::string window;
    int status = -1;
    int presses = 0;
};

void StartLevelRun(LevelRun& run) {
    const pid_t child = testsupport::ForkFlushed();
    if (child != 0) {
        run.child = child;
        return;
    }
    // The child ends with _exit: the X libraries' lasting allocations are
    // no leak of ours, and nothing of the parent's runs twice.
    ::setenv("DISPLAY", run.server.Display().c_str(), 1);
    int code = kThrew;
    try {
        code = RunLevelInWindow(run.level);
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(code);
}

// A stretch of the levels, by index; its levels run side by side, each on
// its own X server.
struct Stretch {
    std::int32_t first, last;
};

class EscInWindowTest : public ::testing::TestWithParam<Stretch> {};

TEST_P(EscInWindowTest, EscEndsTheProgramWithStatusZero) {
    if (FindProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    const Stretch stretch = GetParam();
    std::vector<std::unique_ptr<LevelRun>> runs;
    for (std::int32_t level = stretch.first; level <= stretch.last; ++level) {
        auto run = std::make_unique<LevelRun>();
        run->level = level;
        std::string why;
        if (!run->server.Start(&why)) GTEST_SKIP() << why;
        StartLevelRun(*run);
        ASSERT_GT(run->child, 0);
        runs.push_back(std::move(run));
    }
    // Each program until its window shows (it has started), then Esc on its
    // X server's keyboard, held for a fifth of a second as a player holds it
    // (a press and release within one frame's poll is no press), until the
    // program ends.
    constexpr int kMaxPresses = 60;
    for (int round = 0; round < 600; ++round) {
        bool running = false;
        for (auto& run : runs) {
            if (run->status >= 0 || (run->status = Ended(run->child)) >= 0 || run->presses >= kMaxPresses) continue;
            running = true;
            const std::string x = "DISPLAY=" + run->server.Display() + " xdotool ";
            if (run->window.empty()) {
                run->window = Output(x + "search --onlyvisible --pid " + std::to_string(run->child) + " 2>/dev/null");
                continue;
            }
            std::system((x + "keydown Escape sleep 0.2 keyup Escape >/dev/null 2>&1").c_str());
            ++run->presses;
        }
        if (!running) break;
        ::usleep(100000);
    }
    for (auto& run : runs) {
        if (run->status < 0) run->status = testsupport::WaitFor(run->child, 2000);
        std::printf("level %d: status %d after %d press(es) of Esc\n", run->level + 1, run->status, run->presses);
        SCOPED_TRACE("level " + std::to_string(run->level + 1));
        EXPECT_FALSE(run->window.empty()) << "no window showed";
        EXPECT_EQ(run->status, 0) << "after " << run->presses << " presses of Esc (-1: still running; 11 the run "
                                  << "failed, 12 it ended on another level, 13 while switching levels, 20 it threw)";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, EscInWindowTest,
                         ::testing::Values(Stretch{0, 5}, Stretch{6, 11}, Stretch{12, 17}, Stretch{18, kLevels - 1}),
                         [](const ::testing::TestParamInfo<Stretch>& info) {
                             return "Levels" + std::to_string(info.param.first + 1) + "To" +
                                    std::to_string(info.param.last + 1);
                         });

}  // namespace
