#include "engine/frame/Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/FunctionTypes.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/BasicApplicationGame.h"
#include "engine/frame/RunSwitches.h"
#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/input/EngineInput.h"
#include "engine/frame/input/InputDevices.h"
#include "engine/frame/display/LoadingScreen.h"
#include "engine/world/ScreenEffects.h"
#include "engine/world/ScriptWorldHooks.h"
#include "engine/core/NetworkServices.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/Image.h"
#include "engine/platform/Video.h"

platform::InstanceLock InstanceMutex;
ApplicationGame* TheApplicationGame = nullptr;

namespace {

// The display and the debug drawing reach the game's levels only through
// what the application registers here.
void ReleaseMapBitmaps() {
    if (TheApplicationGame) TheApplicationGame->ReleaseMapBitmaps();
}
void AcquireMapBitmaps() {
    if (TheApplicationGame) TheApplicationGame->AcquireMapBitmaps();
}
void ViewportPosition(float* x, float* y) {
    if (TheApplicationGame) TheApplicationGame->GetViewportPosition(x, y);
}
[[maybe_unused]] const bool kDisplayHooksRegistered =
    (SetMapBitmapHooks(&ReleaseMapBitmaps, &AcquireMapBitmaps), SetDebugDrawViewportSource(&ViewportPosition), true);

ApplicationGameFactory gameFactory = nullptr;
bool quitPosted = false;     // the window is gone: the loop ends at the next pass
bool levelSwitched = false;  // the first switch runs no OnUnload
bool inactiveAtFocusLoss = false;
bool focused = true;
std::uint64_t passes = 0;

// Levels that request another level from their start, with no screen effect
// to wait for, are left at once; a chain that goes on this long is a loop of
// content, and the pass runs so that the window stays responsive.
constexpr int kMaxChainedSwitches = 64;

void ShowStartupBox(int slot, platform::MessageIcon icon = platform::MessageIcon::Stop, const char* caption = "Exit error.") {
    platform::Video().ShowMessageBox(caption, EngineMessage(slot), icon);
}

void DestroyMainWindow() {
    platform::VideoDevice& video = platform::Video();
    if (video.HasMainWindow()) video.DestroyMainWindow();
    quitPosted = true;
}

void InstallFatalPath() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Clean-ups run latest first: input and screen go back to the system, then
    // what EmergencyShutdown releases; the message box comes after both.
    platform::AddFatalCleanup([] {
        ShutdownGraphics();
        InstanceMutex.Release();
    });
    platform::AddFatalCleanup([] {
        Input().Unacquire();
        if (platform::VideoDevice* video = platform::CurrentVideoDevice()) {
            video->BeginModalUi();
            video->ShowSystemCursor(true);
        }
    });
    platform::SetFatalShower([](const std::string& caption, const std::string& text) {
        if (platform::VideoDevice* video = platform::CurrentVideoDevice())
            video->ShowMessageBox(caption, text, platform::MessageIcon::Stop);
    });
}

// QUORVEL_LEVEL=<name>: the first switch goes to that level instead of the
// opening one. A name no level has is refused, with the names there are.
bool SelectStartLevelFromEnvironment() {
    const char* name = std::getenv("QUORVEL_LEVEL");
    if (!name || !*name) return true;
    if (TheApplicationGame->SelectStartLevel(name)) return true;
    std::string known;
    for (const std::string& level : TheApplicationGame->LevelNames()) known += (known.empty() ? "" : ", ") + level;
    std::fprintf(stderr, "quorvel: QUORVEL_LEVEL=%s names no level of the game (%s)\n", name,
                 known.empty() ? "it has none" : ("levels: " + known).c_str());
    return false;
}

// The game object with its levels and tables, the screen effects and the
// debug drawing go (at the shut-down, and when a start-up is given up).
void ReleaseGame() {
    if (TheApplicationGame) {
        TheApplicationGame->ClearLevels();
        TheApplicationGame->FreeDefinitionTables();
        delete TheApplicationGame;
        TheApplicationGame = nullptr;
    }
    FreeFunctionTables();
    DeleteScreenEffects();
    delete TheDebugDraw;
    TheDebugDraw = nullptr;
}

// A start-up given up after the game was made: everything it set up goes again.
void AbandonStartup() {
    ReleaseGame();
    ShutdownGraphics();
    if (platform::Video().HasMainWindow()) platform::Video().DestroyMainWindow();
    InstanceMutex.Release();
}

}  // namespace

void SwitchApplicationLevel(bool firstSwitch) {
    ApplicationGame& game = *TheApplicationGame;
    if (!firstSwitch) game.UnloadCurrentLevel();
    LoadingScreen loading;
    game.StopRecording();
    game.ClearCurrentLevel();
    game.ClearLevelChangePending();
    game.UpdateLevelHistory();
    // A level that cannot be found leaves the old one current; it starts again.
    game.SelectRequestedLevel();
    game.SetCursorVisible(false);
    game.StartCurrentLevel();
    if (!game.IsNetworkLevel()) Network().CloseSession();
    Input().Clear();
    game.RegisterTextsWithMaps();
}

bool RunMainLoopPass(bool* ranFrame) {
    if (ranFrame) *ranFrame = false;
    platform::VideoDevice& video = platform::Video();
    ApplicationGame& game = *TheApplicationGame;
    ++passes;
    for (int chained = 0; chained < kMaxChainedSwitches && game.IsLevelChangePending() && !AnyScreenEffectRunning();
         ++chained) {
        SwitchApplicationLevel(!levelSwitched);
        levelSwitched = true;
    }
    game.BeginFrameTime();
    if (quitPosted) return false;
    platform::WindowEvent event;
    if (video.PollWindowEvent(&event)) HandleWindowEvent(event);
    if (quitPosted) return false;
    if (QuitRequested) {
        DestroyMainWindow();
    } else {
        game.RunFrame();
        if (ranFrame) *ranFrame = true;
    }
    Audio().UpdateStreamedSounds();
    game.EndFrameTime();
    game.LimitFrameRate();
    return true;
}

namespace {

void RunMainLoop(const RunSwitches& options) {
    std::int64_t frames = 0;
    for (bool ranFrame = false; RunMainLoopPass(&ranFrame);)
        if (ranFrame && options.frames >= 0 && ++frames >= options.frames) RequestApplicationQuit();
}

void Shutdown(const RunSwitches& options) {
    if (GameCallbacks.OnEngineShutdown) GameCallbacks.OnEngineShutdown();
    // Worker threads end before the objects they reach are destroyed.
    if (TheApplicationGame) TheApplicationGame->JoinWorkerThreads();
    Network().CloseSession();
    ReleaseGame();
    if (!options.pngPath.empty()) {
        const platform::VideoDevice* video = platform::CurrentVideoDevice();
        const platform::Surface* last = video ? video->LastPresentedImage() : nullptr;
        if (!last || !platform::WritePng(*last, options.pngPath))
            std::fprintf(stderr, "quorvel: could not write %s\n", options.pngPath.c_str());
    }
    ShutdownGraphics();
    if (platform::Video().HasMainWindow()) platform::Video().DestroyMainWindow();
    InstanceMutex.Release();
    Input().Unacquire();
    CloseInputDevices();
}

}  // namespace

void SetApplicationGameFactory(ApplicationGameFactory factory) { gameFactory = factory; }
ApplicationGameFactory GetApplicationGameFactory() { return gameFactory; }

std::uint64_t MainLoopPasses() { return passes; }

SaverCommand ParseSaverCommandLine(const std::string& commandLine) {
    SaverCommand cmd;
    // The first token between slashes.
    std::size_t start = commandLine.find_first_not_of('/');
    if (start == std::string::npos) return cmd;  // End
    std::size_t end = commandLine.find('/', start);
    const std::string token = commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (token.empty()) return cmd;
    const char c = static_cast<char>(token[0] | 0x20);
    std::size_t digit = token.find_first_of("0123456789");
    const bool hasNumber = digit != std::string::npos;
    if (hasNumber) {
        std::int64_t v = 0;
        for (std::size_t i = digit; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
            v = v * 10 + (token[i] - '0');
            if (v > INT32_MAX) v = INT32_MAX;
        }
        cmd.window = v;
    }
    switch (c) {
        case 'a': cmd.action = hasNumber ? SaverCommand::ChangePassword : SaverCommand::RunFullScreen; break;
        case 'c': cmd.action = hasNumber ? SaverCommand::Configure : SaverCommand::End; break;
        case 'p': cmd.action = hasNumber && cmd.window != 0 ? SaverCommand::Preview : SaverCommand::RunFullScreen; break;
        default: cmd.action = SaverCommand::RunFullScreen; break;
    }
    if (c != 'a' && c != 'c' && c != 'p') cmd.window = 0;
    return cmd;
}

void HandleWindowEvent(const platform::WindowEvent& event) {
    using platform::WindowEventType;
    const bool hasLevel = TheApplicationGame && TheApplicationGame->HasCurrentLevel();
    switch (event.type) {
        case WindowEventType::FocusGained:
            focused = true;
            UpdatePalette();
            if (PausedWhenMinimized) {
                PausedWhenMinimized = 0;  // the pause goes on until F10
            } else {
                Inactive = 0;
                if (hasLevel) Audio().PauseAllSounds(true);
            }
            // Acquired in both cases: F10 must be readable to end a kept pause.
            Input().Acquire();
            break;
        case WindowEventType::FocusLost:
            UpdatePalette();
            if (focused) inactiveAtFocusLoss = Inactive != 0;
            focused = false;
            Inactive = 1;
            if (hasLevel) Audio().PauseAllSounds(false);
            Input().Unacquire();
            break;
        case WindowEventType::Minimized:
            // Systems differ in whether the focus loss comes before the
            // minimise: what counts is whether the game was paused before it.
            if (focused ? Inactive != 0 : inactiveAtFocusLoss) PausedWhenMinimized = 1;
            break;
        case WindowEventType::Exposed:
            if (BackSurface && platform::Video().HasMainWindow()) platform::Video().Present(*BackSurface);
            break;
        case WindowEventType::CloseRequested: DestroyMainWindow(); break;
        case WindowEventType::Restored: break;
    }
}

bool StartApplication(const std::vector<std::string>& arguments, int* exitCode) {
    *exitCode = 0;
    Inactive = QuitRequested = NetworkFrozen = PausedWhenMinimized = 0;
    quitPosted = false;
    levelSwitched = false;
    focused = true;
    inactiveAtFocusLoss = false;

    if (GameCallbacks.SetAssetPaths) GameCallbacks.SetAssetPaths();
    ReplaceMissingAssetRoots();
    BuildAssetFolderPaths();
    if (GameCallbacks.OpenGameFile) GameCallbacks.OpenGameFile();
    if (GameCallbacks.ReadGameHeader)
        GameCallbacks.ReadGameHeader();
    else
        SetDisplayMode(1024, 768, 32);  // no game: the engine's own empty level
    if (const char* w = std::getenv("QUORVEL_WINDOWED"); w && *w) Windowed = std::strcmp(w, "0") != 0;

    if (ScreenSaverMode) {
        std::string line;
        for (const std::string& a : arguments) line += (line.empty() ? "" : " ") + a;
        const SaverCommand cmd = ParseSaverCommandLine(line);
        switch (cmd.action) {
            case SaverCommand::End: return false;
            case SaverCommand::Configure:
                ShowStartupBox(kMsgNoSaverSettings, platform::MessageIcon::Information, "Information");
                return false;
            case SaverCommand::ChangePassword: return false;  // no screen-saver passwords here
            case SaverCommand::Preview: Windowed = 1; break;  // in our own window
            case SaverCommand::RunFullScreen: break;
        }
    }

    switch (InstanceMutex.Acquire("KEL")) {
        case platform::InstanceLock::Result::AlreadyHeld:
            if (!ScreenSaverMode) ShowStartupBox(kMsgSecondInstance);
            *exitCode = 1;
            return false;
        case platform::InstanceLock::Result::Failed:
            std::fprintf(stderr, "quorvel: the single-instance lock could not be made in %s\n",
                         platform::InstanceLock::LockFolder().c_str());
            break;
        case platform::InstanceLock::Result::Acquired: break;
    }
    if (!Audio().ProbeDevice()) {
        ShowStartupBox(kMsgSoundDevice);
        InstanceMutex.Release();
        *exitCode = 1;
        return false;
    }

    platform::VideoDevice& video = platform::Video();
    // The window manager adds the frame: the window's size is the picture's.
    WindowWidth = static_cast<std::int32_t>(ScreenWidth);
    WindowHeight = static_cast<std::int32_t>(ScreenHeight);
    video.DesktopSize(&DesktopWidth, &DesktopHeight);
    if (!video.CreateMainWindow("Kel", WindowWidth, WindowHeight, Windowed != 0)) {
        ShowStartupBox(kMsgInternalError);
        InstanceMutex.Release();
        *exitCode = 1;
        return false;
    }
    video.ShowSystemCursor(Windowed != 0);
    InstallFatalPath();
    if (!InitGraphics()) {
        ShowStartupBox(kMsgGraphicsStartup);
        ShutdownGraphics();
        video.DestroyMainWindow();
        InstanceMutex.Release();
        *exitCode = 1;
        return false;
    }
    platform::SleepMs(1000);
    // Before the game file's path machines are read with their segments.
    InstallScriptWorldHooks();
    if (GameCallbacks.RegisterFunctionTables) GameCallbacks.RegisterFunctionTables();
    std::unique_ptr<ApplicationGame> game =
        gameFactory ? gameFactory() : std::unique_ptr<ApplicationGame>(new BasicApplicationGame());
    TheApplicationGame = game.release();
    if (GameCallbacks.LoadGameDefinition) GameCallbacks.LoadGameDefinition();
    CloseGameFileStream();
    CreateScreenEffects();
    TheDebugDraw = new DebugDraw();
    TheApplicationGame->SelectFirstLevel();
    if (!SelectStartLevelFromEnvironment()) {
        AbandonStartup();
        *exitCode = 2;
        return false;
    }
    // The keyboard, then the mouse, kept inside the client area (the picture's size).
    OpenInputDevices(Rect{0, 0, static_cast<std::int32_t>(ScreenWidth), static_cast<std::int32_t>(ScreenHeight)});
    if (GameCallbacks.OnEngineReady) GameCallbacks.OnEngineReady();
    return true;
}

void ShutdownApplication() { Shutdown(RunSwitches{}); }

int RunApplication(const std::vector<std::string>& arguments) {
    RunSwitches options;
    if (!ReadRunSwitches(arguments, &options)) return 2;
    // Headless runs keep their own time: the frame pace advances it, so
    // frames run as fast as they are computed.
    std::unique_ptr<platform::FakeClock> headlessClock;
    if (platform::HeadlessRequested() && !dynamic_cast<platform::FakeClock*>(&platform::GetClock()) &&
        !options.realTime) {
        headlessClock = std::make_unique<platform::FakeClock>();
        platform::SetClock(headlessClock.get());
    }
    struct ClockRestore {
        bool active;
        ~ClockRestore() {
            if (active) platform::SetClock(nullptr);
        }
    } clockRestore{headlessClock != nullptr};

    int exitCode = 0;
    if (!StartApplication(arguments, &exitCode)) return exitCode;
    RunMainLoop(options);
    Shutdown(options);
    return 0;
}
