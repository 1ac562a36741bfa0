// The sdl backend in a real X server: Xvfb is started for the test, and the
// application runs in a child process there (its window opens, presents,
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

}  // namespace

TEST(SdlBackend, WindowOpensPresentsAndClosesUnderXvfb) {
    XvfbServer server;
    std::string why;
    if (!server.Start(&why)) GTEST_SKIP() << why;
    TempDir dir;

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("QUORVEL_", 0) == 0 || s.rfind("ASAN_OPTIONS=", 0) == 0) continue;
        env.push_back(s);
    }
    env.push_back("DISPLAY=" + server.Display());
    env.push_back("QUORVEL_VIDEO=sdl");
    env.push_back("QUORVEL_SDL_SMOKE_CHILD=1");
    env.push_back("QUORVEL_LOCK_DIR=" + dir.path());
    env.push_back("SDL_AUDIODRIVER=dummy");
    // The X and GL libraries keep allocations to the end of the process.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=SdlBackendChild.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    EXPECT_EQ(WaitFor(child, 120000), 0);
}

// Runs only as the child of the test above.
TEST(SdlBackendChild, RunsTheApplicationInAWindow) {
    if (!std::getenv("QUORVEL_SDL_SMOKE_CHILD")) GTEST_SKIP() << "runs inside the Xvfb smoke test only";
    ASSERT_EQ(std::string(platform::Video().BackendName()), "sdl");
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
    EXPECT_EQ(RunApplication({}), 0);
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(sawFullScreen);
    EXPECT_GE(platform::Video().PresentCount(), 12u);
    EXPECT_FALSE(platform::Video().HasMainWindow());
    platform::SetClock(nullptr);
    platform::SetVideoDevice(nullptr);
}
