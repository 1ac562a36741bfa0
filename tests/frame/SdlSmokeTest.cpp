// The sdl backend in a real X server: Xvfb is started for the test, and the
// application runs in a forked child there (its window opens, presents,
// switches to full screen and back, and closes). Skips when Xvfb is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/Application.h"
#include "engine/frame/Display.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Video.h"
#include "frame/FakeGame.h"

extern char** environ;

namespace {

std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// Waits up to timeoutMs for the child; -1 when it did not end (it is then killed).
int WaitFor(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

class XvfbServer {
public:
    // Starts Xvfb on a free display; false (with a reason) when it cannot.
    bool Start(std::string* why) {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) {
            *why = "Xvfb is not installed";
            return false;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            *why = "no pipe";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            *why = "Xvfb did not start";
            pid_ = 0;
            return false;
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb gave no display";
            Stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            WaitFor(pid_, 5000);
            pid_ = 0;
        }
    }
    ~XvfbServer() { Stop(); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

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
    const pid_t child = ::fork();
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
