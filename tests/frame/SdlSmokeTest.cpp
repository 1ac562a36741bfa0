// The sdl backend in a real X server: Xvfb is started for the test, and the
// application runs in a forked child there (its window opens, presents,
// switches to full screen and back, and closes). Skips when Xvfb is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/frame/Application.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Video.h"
#include "frame/FakeGame.h"
#include "support/XvfbServer.h"

namespace {

using testsupport::WaitFor;
using testsupport::XvfbServer;

// The application in the sdl backend, run in the forked child: 0 when the
// window opened, presented, went to full screen and back and closed.
int RunInWindow() {
    ::setenv("QUORVEL_VIDEO", "sdl", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetVideoDevice(nullptr);
    if (std::string(platform::Video().BackendName()) != "sdl") return 10;
    platform::FakeClock clock;  // the start-up's second passes at once
    platform::SetClock(&clock);
    GameCallbacks = GameCallbackSlots{};
    GameCallbacks.ReadGameHeader = [] {
        SetDisplayMode(320, 240, 32);
        Windowed = 1;
    };
    SetApplicationGameFactory(&MakeFakeGame);
    FakeGame::framesBeforeQuit = 12;
    FakeGame::logFrames = false;
    static bool sawWindow = false, sawFullScreen = false;
    FakeGame::onFrame = [](int frame) {
        sawWindow = sawWindow || platform::Video().HasMainWindow();
        if (frame == 4 || frame == 8) ToggleFullscreen();  // to full screen and back
        if (frame == 6) sawFullScreen = Windowed == 0 && BackSurface != nullptr;
    };
    if (RunApplication({}) != 0) return 11;
    if (!sawWindow) return 12;
    if (!sawFullScreen) return 13;
    if (platform::Video().PresentCount() < 12) return 14;
    if (platform::Video().HasMainWindow()) return 15;
    return 0;
}

}  // namespace

TEST(SdlBackend, WindowOpensPresentsAndClosesUnderXvfb) {
    XvfbServer server;
    std::string why;
    if (!server.Start(&why)) GTEST_SKIP() << why;
    TempDir dir;
    const pid_t child = testsupport::ForkFlushed();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child ends with _exit: the X libraries' lasting allocations are
        // no leak of ours, and nothing of the parent's runs twice.
        ::setenv("DISPLAY", server.Display().c_str(), 1);
        ::setenv("QUORVEL_LOCK_DIR", dir.path().c_str(), 1);
        int code = 20;
        try {
            code = RunInWindow();
        } catch (...) {
            code = 21;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    EXPECT_EQ(WaitFor(child, 120000), 0) << "10 not sdl, 11 run failed, 12 no window, 13 no full screen, "
                                            "14 too few presents, 15 window left open, 20/21 failed";
}
