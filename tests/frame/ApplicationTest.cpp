// The engine entry: start-up and shut-down order, start-up failures, the main
// loop's level switch and window events, and the fatal path.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/EngineMessages.h"
#include "engine/frame/Application.h"
#include "engine/core/FatalError.h"
#include "engine/world/ScreenEffects.h"
#include "engine/world/OpenClose.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/Image.h"
#include "engine/platform/InputDevice.h"
#include "engine/platform/KeyCodes.h"
#include "frame/FakeGame.h"

using platform::MessageIcon;
using platform::WindowEventType;

namespace {

// rfind with start position 0 can match only at the beginning, which makes it a prefix test. The
// start-up test uses it to leave out sound calls that are not part of the checked order.
std::vector<std::string> Without(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& s : log)
        if (s.rfind(prefix, 0) != 0) out.push_back(s);
    return out;
}

// Gives the first occurrence only. A missing entry is -1 and sorts before every real position, so
// an order check alone does not prove that the earlier entry exists.
std::ptrdiff_t IndexOf(const std::string& s) {
    auto& log = CallLog();
    auto it = std::find(log.begin(), log.end(), s);
    return it == log.end() ? -1 : it - log.begin();
}

class ApplicationTest : public ApplicationFixture {
public:
    // A member, so a lock taken inside a case's arrange function is still held when the
    // application runs.
    platform::InstanceLock other;  // another instance's hold on the lock
};

}  // namespace

TEST_F(ApplicationTest, StartsRunsAndShutsDownInOrder) {
    GameCallbacks.SetAssetPaths = [] { Log("SetAssetPaths"); };
    GameCallbacks.OpenGameFile = [] { Log("OpenGameFile"); };
    GameCallbacks.RegisterFunctionTables = [] {
        // The window and the display exist by now, and the start-up paused a second.
        Log(std::string("RegisterFunctionTables window=") +
            (platform::CurrentVideoDevice()->HasMainWindow() ? "1" : "0") + " back=" + (BackSurface ? "1" : "0"));
    };
    GameCallbacks.LoadGameDefinition = [] { Log("LoadGameDefinition"); };
    GameCallbacks.OnEngineReady = [] { Log("OnEngineReady"); };
    GameCallbacks.OnEngineShutdown = [] { Log("OnEngineShutdown"); };
    FakeGame::framesBeforeQuit = 2;

    const std::uint32_t before = clock.Milliseconds();
    EXPECT_EQ(RunApplication({}), 0);

    // The header is read before the window exists, since it sets the display mode, and the
    // function tables are registered only once window and back surface are there. Shutdown calls
    // the game's own callback first, while the levels and tables are still alive, and destroys the
    // game object last.
    const std::vector<std::string> expected = {
        "SetAssetPaths", "OpenGameFile", "ReadGameHeader", "RegisterFunctionTables window=1 back=1", "KelGame",
        "LoadGameDefinition", "SelectFirstLevel", "OnEngineReady",
        // The first switch: no OnUnload for the level never started.
        "StopRecording", "ClearContents", "ClearPending", "History", "Select 0", "Cursor 0", "Start 0", "Texts",
        "Frame 1", "Frame 2",
        "OnEngineShutdown", "JoinWorkerThreads", "ClearLevels", "FreeDefinitionTables", "~KelGame"};
    // The number of ResumeSounds calls is not part of the expected order, so they are removed
    // first.
    EXPECT_EQ(Without(CallLog(), "ResumeSounds"), expected);
    EXPECT_FALSE(video->HasMainWindow());
    EXPECT_FALSE(InstanceMutex.IsHeld());
    EXPECT_EQ(BackSurface, nullptr);
    EXPECT_EQ(video->Title(), "Kel");
    // One second of start-up pause, and every pass stretched to the 16 ms period.
    EXPECT_GE(clock.Milliseconds() - before, 1000u + 3 * 16u);
    EXPECT_EQ(video->PresentCount(), 2u + 1u);  // the loading screen and two frames
}

TEST_F(ApplicationTest, SecondInstanceIsRefusedWithTheExactMessage) {
    platform::InstanceLock other;
    ASSERT_EQ(other.Acquire("KEL"), platform::InstanceLock::Result::Acquired);
    EXPECT_NE(RunApplication({}), 0);
    ASSERT_EQ(video->MessageBoxes().size(), 1u);
    EXPECT_EQ(video->MessageBoxes()[0].caption, "Exit error.");
    // The bytes 0x91 and 0x92 are the curly single quotes of Windows-1252 and are compared as they
    // are. A hex escape runs on as long as hex digits follow; the K ends this one, but a name
    // starting with A to F would be swallowed by it.
    EXPECT_EQ(video->MessageBoxes()[0].text, "Cannot create more than one \x91Kel\x92 instance.");
    EXPECT_EQ(video->MessageBoxes()[0].icon, MessageIcon::Stop);
    // The refusal comes before the game object is built, so there is nothing to tear down.
    EXPECT_EQ(IndexOf("KelGame"), -1);
    EXPECT_FALSE(video->HasMainWindow());
}

TEST_F(ApplicationTest, StartupFailuresShowTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(ApplicationTest&)> arrange;
        const char* text;
    } cases[] = {
        {"second instance in screen-saver mode", [](ApplicationTest& t) {
             ASSERT_EQ(t.other.Acquire("KEL"), platform::InstanceLock::Result::Acquired);
             // The mode is known only after the header has been read. As a screen saver a second
             // instance ends without a message box, which the null text in this case stands for.
             GameCallbacks.ReadGameHeader = [] {
                 SetDisplayMode(64, 48, 32);
                 ScreenSaverMode = 1;
             };
         }, nullptr},
        {"no sound device", [](ApplicationTest& t) { t.audio.probe = false; },
         "There is an error in the sound device or no driver was found."},
        {"no window", [](ApplicationTest& t) { t.video->failWindowCreation = true; }, "Internal error!"},
    };
    for (const Case& c : cases) {
        // Run by hand so each case starts from a fresh fixture. The framework's own SetUp and
        // TearDown around the test keep the calls paired. The arrange step follows SetUp, so its
        // changes reach the fixture that the run uses.
        TearDown();
        SetUp();
        c.arrange(*this);
        EXPECT_NE(RunApplication({"/s"}), 0) << c.what;
        if (c.text) {
            ASSERT_EQ(video->MessageBoxes().size(), 1u) << c.what;
            EXPECT_EQ(video->MessageBoxes()[0].text, c.text);
            EXPECT_EQ(video->MessageBoxes()[0].caption, "Exit error.");
        } else {
            EXPECT_TRUE(video->MessageBoxes().empty()) << c.what;
        }
        EXPECT_FALSE(InstanceMutex.IsHeld()) << c.what;
        EXPECT_EQ(IndexOf("KelGame"), -1) << c.what;
        // The first case holds this lock; left in place, it would make the later ones fail as
        // second instances.
        other.Release();
    }
}

TEST_F(ApplicationTest, DisplayDepthAndModeFailuresAreFatal) {
    // In a window the desktop's depth must match the wanted one, and the message names the wanted
    // depth, not the present one. In full screen the mode itself is tried: an unsupported mode
    // ends at once, while a busy screen is tried again.
    struct Case {
        bool windowed;
        std::uint32_t bpp;
        std::int32_t desktop;
        std::vector<platform::ModeResult> modes;
        const char* text;  // null: the program runs
    } cases[] = {
        {true, 32, 16, {}, "Please set your display device to 32 bit."},
        {true, 16, 32, {}, "Please set your display device to 16 bit."},
        {true, 24, 32, {}, "Please set your display device to 24 bit."},
        {true, 8, 32, {}, "Please set your display device to 256 colors."},
        {false, 32, 16, {platform::ModeResult::Unsupported}, "The mode 64 X 48 X 32 is not supported."},
        // A screen that stays busy is given up after a bounded wait.
        {false, 32, 32, std::vector<platform::ModeResult>(200, platform::ModeResult::Busy),
         "The mode 64 X 48 X 32 is not supported."},
        {false, 32, 32, {platform::ModeResult::Busy, platform::ModeResult::Busy}, nullptr},
    };
    // Static because the header callback captures nothing and reads them when the application
    // calls it.
    static std::uint32_t wantedBpp;
    static bool wantedWindowed;
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        wantedBpp = c.bpp;
        wantedWindowed = c.windowed;
        GameCallbacks.ReadGameHeader = [] {
            SetDisplayMode(64, 48, wantedBpp);
            Windowed = wantedWindowed;
        };
        video->desktopBitsPerPixel = c.desktop;
        video->modeResults.assign(c.modes.begin(), c.modes.end());
        if (c.text) {
            try {
                RunApplication({});
                // Reached only if the application returned. A fatal error arrives here as an
                // exception, so the loop can go on to the next case.
                ADD_FAILURE() << "no fatal error for " << c.text;
            } catch (const platform::FatalErrorRaised& e) {
                EXPECT_EQ(e.text(), c.text);
                EXPECT_EQ(e.caption(), "Exit error.");
            }
            // The busy case supplies 200 busy answers, so a count of 60 or less shows that the
            // retries stop by themselves.
            EXPECT_LE(video->SetModeCalls(), 60);
        } else {
            EXPECT_EQ(RunApplication({}), 0);
            // Two busy answers and the attempt that succeeds.
            EXPECT_EQ(video->SetModeCalls(), 3);
        }
    }
}

TEST_F(ApplicationTest, LevelStartThatRequestsAnotherLevelIsLeftBeforeAnyFrame) {
    // One entry for each level start: the first asks for level 1, and -1 asks for nothing.
    FakeGame::requestsOnStart = {1, -1};
    FakeGame::framesBeforeQuit = 1;
    EXPECT_EQ(RunApplication({}), 0);
    const std::vector<std::string> log = CallLog();
    const auto start0 = IndexOf("Start 0"), unload0 = IndexOf("OnUnload 0"), start1 = IndexOf("Start 1"),
               frame1 = IndexOf("Frame 1");
    ASSERT_GE(start0, 0);
    EXPECT_LT(start0, unload0);
    EXPECT_LT(unload0, start1);
    // The chain from Start 0 to Frame 1 puts every drawn frame after the second start. Level 0 is
    // still unloaded, and the count below shows that this happens once.
    EXPECT_LT(start1, frame1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnUnload 0"), 1);
}

TEST_F(ApplicationTest, SwitchWaitsForAnEffectTheStartBegan) {
    // Level 0's start begins a three-step wipe and asks for level 1: frames
    // run until the wipe has ended, then the switch happens.
    FakeGame::requestsOnStart = {1, -1};
    FakeGame::onStart = [](int level) {
        // Only level 0 starts the wipe, so the second level has nothing to wait for.
        if (level == 0) TheOpenClose->Start(OpenClose::kLeftRightClose, 3, 0, 0);
    };
    // The wipe advances only through this callback. Without it the effect would never end, and the
    // switch waits for that end.
    FakeGame::onFrame = [](int) { UpdateScreenEffects(); };
    FakeGame::framesBeforeQuit = 8;
    EXPECT_EQ(RunApplication({}), 0);
    const auto unload = IndexOf("OnUnload 0");
    ASSERT_GE(unload, 0);
    // Steps 1 to 3, the full cover held in frame 4, the stop in frame 5.
    EXPECT_LT(IndexOf("Frame 5"), unload);
    EXPECT_GT(IndexOf("Frame 6"), unload);
    EXPECT_LT(unload, IndexOf("Start 1"));
}

TEST_F(ApplicationTest, LevelsThatRequestEachOtherForeverStillRunFrames) {
    // Every start asks for another level. A loop that switched until no request was left would go
    // through all of them before its first frame.
    FakeGame::requestsOnStart = std::vector<int>(1000, 1);
    FakeGame::framesBeforeQuit = 2;
    FakeGame::onFrame = [](int) {};
    EXPECT_EQ(RunApplication({}), 0);
    EXPECT_GE(IndexOf("Frame 2"), 0);
}

TEST_F(ApplicationTest, CloseButtonEndsTheLoop) {
    // High enough that only the close event can end the run this soon.
    FakeGame::framesBeforeQuit = 1000;
    FakeGame::onFrame = [this](int frame) {
        // The event is queued during frame 2 and handled before frame 3 could begin.
        if (frame == 2) video->PushEvent(WindowEventType::CloseRequested);
    };
    EXPECT_EQ(RunApplication({}), 0);
    EXPECT_GE(IndexOf("Frame 2"), 0);
    EXPECT_EQ(IndexOf("Frame 3"), -1);
    EXPECT_GE(IndexOf("OnEngineShutdown") + IndexOf("~KelGame"), 0);
}

TEST_F(ApplicationTest, InactiveFramesPresentNothingAndFocusBringsThemBack) {
    FakeGame::framesBeforeQuit = 8;
    static std::vector<std::uint64_t> presents;
    presents.clear();
    FakeGame::onFrame = [this](int frame) {
        // Taken at the start of a frame, before that frame is shown, so presents[n] tells whether
        // frame n was. An event pushed in a frame takes effect after that frame has been
        // presented.
        presents.push_back(video->PresentCount());
        if (frame == 2) video->PushEvent(WindowEventType::FocusLost);
        if (frame == 5) video->PushEvent(WindowEventType::FocusGained);
        if (frame == 4) {
            EXPECT_TRUE(Inactive);
            // Losing the focus also gives up the keyboard, which must be acquired again when the
            // focus returns.
            EXPECT_FALSE(platform::KeyboardDevice().IsAcquired());
        }
    };
    EXPECT_EQ(RunApplication({}), 0);
    // Counted at the start of each frame: frames 3, 4 and 5 presented nothing.
    ASSERT_EQ(presents.size(), 8u);
    EXPECT_EQ(presents[2], presents[1] + 1);  // frame 2 was shown,
    EXPECT_EQ(presents[3], presents[2]);      // frames 3, 4 and 5 were not,
    EXPECT_EQ(presents[4], presents[3]);
    EXPECT_EQ(presents[5], presents[4]);
    EXPECT_EQ(presents[6], presents[5] + 1);  // and frame 6 was again
    EXPECT_GE(IndexOf("PauseSounds"), 0);
    EXPECT_LT(IndexOf("PauseSounds"), IndexOf("Frame 6"));
}

TEST_F(ApplicationTest, PauseSurvivesMinimiseAndRestore) {
    // A pause (F10 sets Inactive) that is in force when the window is
    // minimised stays after the restore, and the keyboard is readable again.
    struct Case {
        const char* what;
        bool pausedFirst;
        std::vector<WindowEventType> events;
        bool stillPaused;
    } cases[] = {
        {"paused, minimise before focus loss", true,
         {WindowEventType::Minimized, WindowEventType::FocusLost, WindowEventType::FocusGained}, true},
        {"paused, focus loss before minimise", true,
         {WindowEventType::FocusLost, WindowEventType::Minimized, WindowEventType::FocusGained}, true},
        {"playing, focus loss before minimise", false,
         {WindowEventType::FocusLost, WindowEventType::Minimized, WindowEventType::FocusGained}, false},
        {"playing, focus lost and back", false, {WindowEventType::FocusLost, WindowEventType::FocusGained}, false},
    };
    for (const Case& c : cases) {
        Inactive = c.pausedFirst;
        PausedWhenMinimized = 0;
        // Brings the keyboard into the acquired state before the case begins. The event may change
        // Inactive, so the wanted value is set again afterwards.
        HandleWindowEvent(platform::WindowEvent{WindowEventType::FocusGained});
        Inactive = c.pausedFirst;
        for (WindowEventType e : c.events) HandleWindowEvent(platform::WindowEvent{e});
        // Minimising and losing the focus can arrive in either order. Both make the program
        // inactive, so the pause that was in force before has to be remembered separately, and
        // that memory must be cleared by the end or it would affect the next minimise.
        EXPECT_EQ(Inactive != 0, c.stillPaused) << c.what;
        EXPECT_TRUE(platform::KeyboardDevice().IsAcquired()) << c.what;
        EXPECT_EQ(PausedWhenMinimized, 0) << c.what;
    }
}

TEST_F(ApplicationTest, HeadlessProgramRunsFramesAndWritesThePicture) {
    SetApplicationGameFactory(nullptr);  // the engine's own empty level
    GameCallbacks = GameCallbackSlots{};
    const std::string png = dir / "last.png";
    EXPECT_EQ(RunApplication({"--frames=5", "--png=" + png}), 0);
    auto picture = platform::ReadPng(png);
    ASSERT_TRUE(picture);
    // With no header callback to set a mode, the default size of 1024 by 768 applies.
    EXPECT_EQ(picture->Width(), 1024);
    EXPECT_EQ(picture->Height(), 768);
    // The loading screen and the five frames.
    EXPECT_EQ(video->PresentCount(), 6u);
    EXPECT_EQ(picture->PixelAt(0, 0), 0u);
}

TEST_F(ApplicationTest, EscQuitsTheEmptyLevel) {
    SetApplicationGameFactory(nullptr);
    GameCallbacks = GameCallbackSlots{};
    // Esc arrives in the third pass; the next frame reads it and asks to quit.
    struct Injector : RecordingAudio {
        // The main loop calls this on each pass, which lets the test act from inside the running
        // loop without a game of its own.
        void UpdateStreamedSounds() override {
            if (++passes == 3) platform::KeyboardDevice().Post(platform::keys::Escape, 0x80, 0);
            // If Esc were ignored, this ends the loop, so the test fails on the pass count instead
            // of hanging.
            if (passes > 50) RequestApplicationQuit();
        }
        int passes = 0;
    } injector;
    SetAudioServices(&injector);
    EXPECT_EQ(RunApplication({}), 0);
    EXPECT_LE(injector.passes, 6);
    // The injector is a local object, so the fixture's audio must be back in place before it is
    // destroyed.
    SetAudioServices(&audio);
}

TEST(SaverCommandLine, FirstTokenDecides) {
    // Letters match in either case, and both "/" and "-" introduce an option. A window number may
    // follow a colon or a space. Without one, or with 0, "/p" runs full screen, while "/c" alone
    // just ends. Text after the first option is ignored, so "/s/c:9" is "/s", and a number too
    // large for 32 bits is held at INT32_MAX.
    struct Case {
        const char* line;
        SaverCommand::Action action;
        std::int64_t window;
    } cases[] = {
        {"", SaverCommand::End, 0},
        {"/c", SaverCommand::End, 0},
        {"/c:1234", SaverCommand::Configure, 1234},
        {"/C:7", SaverCommand::Configure, 7},
        {"/p", SaverCommand::RunFullScreen, 0},
        {"/p:0", SaverCommand::RunFullScreen, 0},
        {"/p 4321", SaverCommand::Preview, 4321},
        {"/a", SaverCommand::RunFullScreen, 0},
        {"/a:5", SaverCommand::ChangePassword, 5},
        {"/s", SaverCommand::RunFullScreen, 0},
        {"-s", SaverCommand::RunFullScreen, 0},
        {"/s/c:9", SaverCommand::RunFullScreen, 0},
        {"/p:99999999999999", SaverCommand::Preview, INT32_MAX},
    };
    for (const Case& c : cases) {
        const SaverCommand cmd = ParseSaverCommandLine(c.line);
        EXPECT_EQ(cmd.action, c.action) << c.line;
        EXPECT_EQ(cmd.window, c.window) << c.line;
    }
}

TEST_F(ApplicationTest, SaverConfigureShowsItsBoxAndEnds) {
    GameCallbacks.ReadGameHeader = [] {
        SetDisplayMode(64, 48, 32);
        ScreenSaverMode = 1;
    };
    EXPECT_EQ(RunApplication({"/c:1234"}), 0);
    ASSERT_EQ(video->MessageBoxes().size(), 1u);
    EXPECT_EQ(video->MessageBoxes()[0].text, "No settings available.");
    EXPECT_EQ(video->MessageBoxes()[0].caption, "Information");
    EXPECT_EQ(video->MessageBoxes()[0].icon, MessageIcon::Information);
    EXPECT_EQ(RunApplication({}), 0);  // an empty command line ends at once
    // Covers both runs: neither showing the box nor the empty command line builds a game object.
    EXPECT_EQ(IndexOf("KelGame"), -1);
}

TEST(FatalErrorExit, ShowsTheBoundedTextAndEndsNonZero) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string longName(2000, 'x');
    // The statement runs in a child process, so its exit does not end the tests. The handler is
    // cleared there because an installed one could throw instead of letting the process end with
    // code 1.
    EXPECT_EXIT(
        {
            platform::SetFatalHandler(nullptr);
            FatalError(EngineMessage(kMsgCannotOpenForReading), "missing.dat");
        },
        ::testing::ExitedWithCode(1), "Exit error.: Could not open the file missing.dat for reading.");
    // The name alone is longer than the message may be. The text is cut inside it, so the x's run
    // straight to the newline and the words after the name are missing.
    EXPECT_EXIT(
        {
            platform::SetFatalHandler(nullptr);
            FatalError(EngineMessage(kMsgCannotOpenForWriting), longName.c_str());
        },
        ::testing::ExitedWithCode(1), "Could not open the file x{400,490}\n");
}
