// The program as built, in a real window: Xvfb is started for the test, the
// program runs there in its sdl backend, and it is driven by real X input
// (XTest events sent with xdotool): Space leaves the opening, clicks lead
// through the menu into "Main_Game_Easy", a click builds a tower, Esc ends
// it. At each step the window's picture, read back from the X server, must
// come to show what the headless run of the same input shows. Skips when
// Xvfb or xdotool is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Surface.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"
#include "support/XScreen.h"
#include "support/XvfbServer.h"

namespace {

using testsupport::FindProgram;
using testsupport::WaitFor;
using testsupport::XScreen;
using testsupport::XvfbServer;

constexpr int kWidth = 1024, kHeight = 768;
// How long a key or button is held: long enough for a frame's poll to see it
// down even when the program's frames are slow.
constexpr auto kHold = std::chrono::milliseconds(250);

struct Area {
    int x = 0, y = 0, w = kWidth, h = kHeight;
};

// Real X input: xdotool sends XTest events to the server, as a mouse and a
// keyboard would.
class XInput {
public:
    explicit XInput(std::string display) : display_(std::move(display)), xdotool_(FindProgram("xdotool")) {}
    bool Available() const { return !xdotool_.empty(); }

    bool Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {xdotool_};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"DISPLAY=" + display_, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, xdotool_.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
        return WaitFor(pid, 10000) == 0;
    }
    // The program reads the mouse as motion, so the pointer is moved by
    // relative steps from where it is.
    bool MoveBy(int dx, int dy) {
        return Run({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
    }
    bool Click() {
        if (!Run({"mousedown", "1"})) return false;
        std::this_thread::sleep_for(kHold);
        return Run({"mouseup", "1"});
    }
    bool Tap(const std::string& key) {
        if (!Run({"keydown", key})) return false;
        std::this_thread::sleep_for(kHold);
        return Run({"keyup", key});
    }

private:
    std::string display_, xdotool_;
};

// The program as built, started in its own folder with its output in a log.
class Program {
public:
    bool Start(const std::string& display, const TempDir& dir) {
        log_ = dir / "program.log";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key.rfind("QUORVEL_", 0) == 0 || key == "DISPLAY" || key.rfind("SDL_", 0) == 0) continue;
            env.push_back(v);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("QUORVEL_VIDEO=sdl");
        env.push_back("QUORVEL_WINDOWED=1");
        env.push_back("QUORVEL_LOCK_DIR=" + dir.path());
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = QUORVEL_PROGRAM;
        std::vector<char*> argv = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = 0;
        return rc == 0;
    }
    ~Program() {
        if (pid_ > 0) WaitFor(pid_, 0);  // kills what is left
    }
    // The exit status once the program has ended by itself, -1 otherwise.
    int Wait(int timeoutMs) {
        const int status = WaitFor(pid_, timeoutMs);
        pid_ = 0;
        return status;
    }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    pid_t pid_ = 0;
    std::string log_;
};

// What the program's log says of our code: memory errors, undefined
// behaviour, and leaks with a frame in our sources. The leak checker also
// reports what the system libraries under the window keep at exit (D-Bus
// and the X libraries SDL unloads); those are not ours.
std::string FaultsOfOurs(const std::string& log) {
    std::string faults;
    std::istringstream lines(log);
    std::string block;
    auto flush = [&] {
        const bool ours = block.find("/engine/") != std::string::npos || block.find("/game/") != std::string::npos;
        if (ours) faults += block;
        block.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ERROR: AddressSanitizer") != std::string::npos || line.find("runtime error") != std::string::npos)
            faults += line + "\n";
        if (line.rfind("Direct leak", 0) == 0 || line.rfind("Indirect leak", 0) == 0) flush();
        if (line.rfind("SUMMARY", 0) == 0) flush();
        if (!line.empty() && (line.rfind("    #", 0) == 0 || line.rfind("Direct", 0) == 0 || line.rfind("Indirect", 0) == 0))
            block += line + "\n";
    }
    flush();
    return faults;
}

bool SameIn(const platform::Surface& a, const platform::Surface& b, const Area& area, std::string* where) {
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if ((a.PixelAt(x, y) & 0xFFFFFFu) != (b.PixelAt(x, y) & 0xFFFFFFu)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): window %06x, headless %06x", x, y,
                              a.PixelAt(x, y) & 0xFFFFFFu, b.PixelAt(x, y) & 0xFFFFFFu);
                *where = text;
                return false;
            }
    return true;
}

// One step of the road: what the player does, and the part of the picture
// that must then agree. On the board only the cells around the tower are
// compared: the board's own clock and texts run on in real time.
struct Step {
    enum Kind { kWait, kKey, kCorner, kMoveTo, kClick } kind;
    std::string name;
    int x = 0, y = 0;
    Area area{};
};

const Area kAroundTheTower{443, 196, 192, 192};

const std::vector<Step>& Road() {
    static const std::vector<Step> road = {
        {Step::kWait, "the opening's first card"},
        {Step::kKey, "the menu after Space"},
        {Step::kCorner, "the pointer in the corner"},
        {Step::kMoveTo, "the pointer on New game", 512, 402},
        {Step::kClick, "the difficulty group", 512, 402},
        {Step::kMoveTo, "the pointer on Easy", 512, 282},
        {Step::kClick, "the easy board", 512, 282, kAroundTheTower},
        {Step::kClick, "a tower built", 512, 282, kAroundTheTower},
    };
    return road;
}

// The headless run of the road: the picture each step comes to.
std::vector<platform::Surface> HeadlessPictures() {
    std::vector<platform::Surface> pictures;
    GameHarness game({.windowed = true});
    EXPECT_TRUE(game.Start());
    EXPECT_TRUE(game.RunUntilLevelShown("Opening"));
    auto keep = [&](int frames) {
        EXPECT_TRUE(game.RunFrames(frames));
        pictures.push_back(*game.Picture());
    };
    for (const Step& step : Road()) {
        switch (step.kind) {
            case Step::kWait:
                // The first card, fully shown, stays for 181 updates.
                EXPECT_TRUE(game.RunUntil([&] { return game.MachineState("controller", 74) == 11; }, 200, "card"));
                keep(10);
                break;
            case Step::kKey:
                EXPECT_TRUE(game.TapKey(platform::keys::Space));
                EXPECT_TRUE(game.RunUntilLevelShown("Menu"));
                keep(10);
                break;
            case Step::kCorner:
            case Step::kMoveTo:
                game.MoveMouseTo(step.x, step.y);
                keep(10);
                break;
            case Step::kClick:
                game.MoveMouseTo(step.x, step.y);
                EXPECT_TRUE(game.Click(step.x, step.y));
                keep(20);
                break;
        }
    }
    return pictures;
}

void Save(const platform::Surface& s, const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / ("quorvel-realwindow-" + name + ".png")).string();
    if (platform::WritePng(s, path)) std::fprintf(stderr, "kept %s\n", path.c_str());
}

TEST(RealWindowTest, XInputLeadsFromTheOpeningIntoAGameAndBuildsATower) {
    XvfbServer server;
    std::string why;
    if (!server.Start(&why, "1024x768x24")) GTEST_SKIP() << why;
    XInput input(server.Display());
    if (!input.Available()) GTEST_SKIP() << "xdotool is not installed";

    const std::vector<platform::Surface> expected = HeadlessPictures();
    ASSERT_EQ(expected.size(), Road().size());

    TempDir dir;
    Program program;
    ASSERT_TRUE(program.Start(server.Display(), dir));
    XScreen screen(server.Display());
    ASSERT_TRUE(screen.Open());
    const auto deadline = [](int seconds) { return std::chrono::steady_clock::now() + std::chrono::seconds(seconds); };
    for (const auto until = deadline(60); !screen.FindWindow(kWidth, kHeight);) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "no window\n" << program.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    int pointerX = 0, pointerY = 0;
    for (std::size_t i = 0; i < Road().size(); ++i) {
        const Step& step = Road()[i];
        SCOPED_TRACE(step.name);
        // The pointer's moves as the player makes them, from the corner,
        // where a move well past it leaves the pointer of the window.
        auto moveTo = [&](int x, int y) {
            const int dx = x - pointerX, dy = y - pointerY;
            pointerX = x;
            pointerY = y;
            return dx == 0 && dy == 0 ? true : input.MoveBy(dx, dy);
        };
        switch (step.kind) {
            case Step::kWait: break;
            case Step::kKey: ASSERT_TRUE(input.Tap("space")); break;
            case Step::kCorner: ASSERT_TRUE(input.MoveBy(-2 * kWidth, -2 * kHeight)); break;
            case Step::kMoveTo: ASSERT_TRUE(moveTo(step.x, step.y)); break;
            case Step::kClick:
                ASSERT_TRUE(moveTo(step.x, step.y));
                ASSERT_TRUE(input.Click());
                break;
        }
        // The window comes to show what the headless run shows.
        std::optional<platform::Surface> shown;
        std::string where;
        bool same = false;
        for (const auto until = deadline(30); !same && std::chrono::steady_clock::now() < until;) {
            shown = screen.Capture();
            same = shown && SameIn(*shown, expected[i], step.area, &where);
            if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!same) {
            if (shown) Save(*shown, std::to_string(i) + "-window");
            Save(expected[i], std::to_string(i) + "-headless");
        }
        ASSERT_TRUE(same) << "first difference at " << where << "\n" << program.Log();
    }

    // Esc ends the program; nothing of ours is left unfreed or went wrong.
    ASSERT_TRUE(input.Tap("Escape"));
    const int status = program.Wait(60000);
    ASSERT_NE(status, -1) << "the program did not end";
    const std::string log = program.Log();
    EXPECT_EQ(FaultsOfOurs(log), "") << log;
    if (status != 0) {
        EXPECT_NE(log.find("LeakSanitizer"), std::string::npos) << "exit status " << status << "\n" << log;
    }
}

}  // namespace
