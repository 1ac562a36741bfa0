#pragma once
// Floor: the top of engine/frame (the entry, the application, the main loop,
// the hot keys) is the only part of the engine that includes both the world
// and what the world stands on; only the game stands above it
// (scripts/check-floors).
// The engine entry: start-up, the main loop with its level switch and frame
// pace, and the orderly shut-down; the process flags that every frame reads.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/frame/display/WindowState.h"
#include "engine/frame/input/InputLock.h"
#include "engine/platform/InstanceLock.h"

// The single-instance lock "KEL".
extern platform::InstanceLock InstanceMutex;

// Runs the engine. arguments are the program's (without its name). Returns 0
// after a normal end, 1 when the start-up failed, 2 when a switch has a value
// it does not take (RunSwitches.h).
int RunApplication(const std::vector<std::string>& arguments);

// The parts of RunApplication, for callers that drive the main loop
// themselves (headless tours of the levels, start-up benchmarks). Their
// clock is the caller's: install a FakeClock for headless runs.
// Start-up up to OnEngineReady; false when the program ends there, with the
// exit code in *exitCode.
bool StartApplication(const std::vector<std::string>& arguments, int* exitCode);
// One level switch as the main loop runs it while a change is pending and no
// screen effect runs; firstSwitch for the first one (no OnUnload).
void SwitchApplicationLevel(bool firstSwitch);
// One pass of the main loop as RunApplication runs it after StartApplication:
// the pending level switches, at most one window event, one frame (or, once
// a quit was requested, the window's end), the streamed sounds and the frame
// pace. False once the loop is over (the window is gone); *ranFrame says
// whether a frame ran.
bool RunMainLoopPass(bool* ranFrame = nullptr);
// The orderly shut-down after a successful StartApplication.
void ShutdownApplication();


// The screen-saver command line: the first "/"-separated token decides.
struct SaverCommand {
    enum Action {
        End,          // the program ends at once
        RunFullScreen,
        Preview,      // inside the window `window`
        Configure,    // "No settings available." owned by `window`
        ChangePassword,
    };
    Action action = End;
    std::int64_t window = 0;
};
SaverCommand ParseSaverCommandLine(const std::string& commandLine);

// Handling of one window event, as the main window's procedure does it.
// (Exposed for the frame's own tests; the main loop calls it.)
namespace platform {
struct WindowEvent;
}
void HandleWindowEvent(const platform::WindowEvent& event);

// Passes of the main loop run so far in this process (tests).
std::uint64_t MainLoopPasses();
