// The program itself (its executable, started as a user starts it) with the
// switches it reads from the environment and the command line: values it
// does not take are refused with a message naming the switch and the values
// it takes, and without a display it says so and how to run headless instead
// of running unseen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace {

struct ProgramRun {
    int status = -1;  // -1: still running at the deadline (then killed)
    std::string errors;
};

// The program with this process's environment, less every display and
// QUORVEL_ switch, plus `extra`; its standard error is kept.
ProgramRun RunProgram(const std::vector<std::string>& extra, const std::vector<std::string>& arguments, int timeoutMs) {
    TempDir dir;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER" ||
            name.rfind("QUORVEL_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("QUORVEL_LOCK_DIR=" + dir.path());
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {QUORVEL_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string errorsFile = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid = 0;
    ProgramRun run;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.errors = std::string("could not start ") + argv[0] + ": " + std::strerror(rc);
        return run;
    }
    run.status = testsupport::WaitFor(pid, timeoutMs);
    const auto bytes = dir.Read("stderr");
    run.errors.assign(bytes.begin(), bytes.end());
    return run;
}

constexpr int kDeadlineMs = 60000;

TEST(ProgramSwitchesTest, ValuesASwitchDoesNotTakeAreRefusedByName) {
    struct Case {
        std::vector<std::string> env;
        std::vector<std::string> arguments;
        const char* shown;  // the switch and value as the message names them
        const char* takes;  // a part of the values it names
    } cases[] = {
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=abc"}, {}, "QUORVEL_FRAMES=abc", "a whole number of frames, 1 or more"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=-5"}, {}, "QUORVEL_FRAMES=-5", "a whole number of frames, 1 or more"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=0"}, {}, "QUORVEL_FRAMES=0", "1 or more"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=12x"}, {}, "QUORVEL_FRAMES=12x", "1 or more"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=99999999999999999999"}, {}, "QUORVEL_FRAMES=9999", "1 or more"},
        {{"QUORVEL_HEADLESS=1"}, {"--frames=ten"}, "--frames=ten", "a whole number of frames"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=3", "QUORVEL_WINDOWED=yes"}, {}, "QUORVEL_WINDOWED=yes",
         "1 (a window) or 0 (full screen)"},
        {{"QUORVEL_VIDEO=opengl", "QUORVEL_FRAMES=3"}, {}, "QUORVEL_VIDEO=opengl", "headless (no window) or sdl"},
        {{"QUORVEL_HEADLESS=true", "QUORVEL_FRAMES=3"}, {}, "QUORVEL_HEADLESS=true", "1 (no window) or 0"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=3", "QUORVEL_REALTIME=on"}, {}, "QUORVEL_REALTIME=on", "1 (headless"},
        {{"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=3", "QUORVEL_AUDIO=alsa"}, {}, "QUORVEL_AUDIO=alsa",
         "headless (sound mixed into memory) or sdl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const ProgramRun run = RunProgram(c.env, c.arguments, kDeadlineMs);
        EXPECT_EQ(run.status, 2) << run.errors;
        EXPECT_NE(run.errors.find(c.shown), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.takes), std::string::npos) << run.errors;
    }
}

TEST(ProgramSwitchesTest, GoodValuesRunHeadlessAndQuitAfterTheFrames) {
    TempDir out;
    const std::string png = out / "last.png";
    const ProgramRun run = RunProgram({"QUORVEL_HEADLESS=1", "QUORVEL_FRAMES=3", "QUORVEL_WINDOWED=0", "QUORVEL_REALTIME=0",
                                "QUORVEL_PNG=" + png},
                               {}, kDeadlineMs);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(png)) << run.errors;
    const ProgramRun withArgument = RunProgram({"QUORVEL_VIDEO=headless"}, {"--frames=2"}, kDeadlineMs);
    EXPECT_EQ(withArgument.status, 0) << withArgument.errors;
}

TEST(ProgramSwitchesTest, WithoutADisplayTheWindowSaysHowToRunHeadless) {
    // As over a plain SSH login: the window is asked for and no display is set.
    const ProgramRun run = RunProgram({"QUORVEL_VIDEO=sdl"}, {}, kDeadlineMs);
    ASSERT_NE(run.status, -1) << "the program ran on without a display";
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("no display found"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("QUORVEL_HEADLESS=1"), std::string::npos) << run.errors;
}

}  // namespace
