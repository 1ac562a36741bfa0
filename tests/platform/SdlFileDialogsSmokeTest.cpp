// The desktop open/save dialog in a real X server: Xvfb is started for the
// test, and the dialog runs over a window in a forked child, driven by
// synthetic SDL events. Skips when Xvfb is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/FileDialogs.h"
#include "engine/platform/Surface.h"
#include "engine/platform/sdl/SdlEventInjector.h"
#include "engine/platform/sdl/SdlFileDialogs.h"
#include "engine/platform/sdl/SdlVideo.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace {

using platform::sdl::PushKeyPress;
using platform::sdl::PushTextInput;
using platform::sdl::SyntheticKey;

platform::FileDialogRequest SaveRequest(const std::string& folder) {
    platform::FileDialogRequest r;
    r.save = true;
    r.filterName = "Saved Files (*.sav)";
    r.pattern = "*.sav";
    r.defaultExtension = "sav";
    r.initialDirectory = folder;
    return r;
}

// Run in the forked child: 0 when every dialog ended as its input says.
int RunDialogs(const std::string& folder) {
    platform::SetFileDialogs(nullptr);
    platform::SdlVideo video;
    auto* dialogs = dynamic_cast<platform::SdlFileDialogs*>(&platform::GetFileDialogs());
    if (!dialogs) return 10;
    if (!video.CreateMainWindow("dialogs", 320, 240, true)) return 11;
    if (video.SetMode(320, 240, 32, true) != platform::ModeResult::Ok) return 12;
    platform::Surface picture(320, 240);
    video.Present(picture);

    // Escape cancels.
    std::string path = "unchanged";
    if (!PushKeyPress(SyntheticKey::Escape)) return 13;
    if (dialogs->Ask(SaveRequest(folder), &path)) return 14;
    if (path != "unchanged") return 15;

    // A typed name and Enter: the answer, with the extension.
    dialogs->onFrame = [](int frame) {
        if (frame == 3) PushTextInput("slot1");
        if (frame == 6) PushKeyPress(SyntheticKey::Enter);
        if (frame == 200) PushKeyPress(SyntheticKey::Escape);  // it did not take the name
    };
    if (!dialogs->Ask(SaveRequest(folder), &path)) return 16;
    if (path != folder + "/slot1.sav") return 17;

    // An existing file: Enter at the question keeps it, and Escape then cancels.
    std::FILE* f = std::fopen((folder + "/slot2.sav").c_str(), "wb");
    if (!f) return 18;
    std::fclose(f);
    dialogs->onFrame = [](int frame) {
        if (frame == 3) PushTextInput("slot2");
        if (frame == 6) PushKeyPress(SyntheticKey::Enter);
        if (frame == 9) PushKeyPress(SyntheticKey::Enter);
        if (frame == 12) PushKeyPress(SyntheticKey::Escape);
    };
    path = "unchanged";
    if (dialogs->Ask(SaveRequest(folder), &path)) return 19;
    if (path != "unchanged") return 20;

    // Opening a missing file is refused; Enter takes the message away.
    platform::FileDialogRequest open = SaveRequest(folder);
    open.save = false;
    open.mustExist = true;
    dialogs->onFrame = [](int frame) {
        if (frame == 3) PushTextInput("nothere");
        if (frame == 6) PushKeyPress(SyntheticKey::Enter);
        if (frame == 9) PushKeyPress(SyntheticKey::Enter);
        if (frame == 12) PushKeyPress(SyntheticKey::Escape);
    };
    if (dialogs->Ask(open, &path)) return 21;
    if (path != "unchanged") return 22;
    dialogs->onFrame = nullptr;
    video.DestroyMainWindow();
    return 0;
}

}  // namespace

TEST(SdlFileDialogs, EscapeCancelsAndATypedNameIsTheAnswerUnderXvfb) {
    testsupport::XvfbServer server;
    std::string why;
    if (!server.Start(&why)) GTEST_SKIP() << why;
    TempDir dir;
    const pid_t child = testsupport::ForkFlushed();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child ends with _exit: the X libraries' lasting allocations are
        // no leak of ours, and nothing of the parent's runs twice.
        ::setenv("DISPLAY", server.Display().c_str(), 1);
        int code = 30;
        try {
            code = RunDialogs(dir.path());
        } catch (...) {
            code = 31;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    EXPECT_EQ(testsupport::WaitFor(child, 120000), 0)
        << "10 not installed, 11/12 no window, 13 no events, 14/15 Escape did not cancel, 16/17 typed name lost, "
           "18 no file, 19/20 Enter replaced a file, 21/22 a missing file opened, 30/31 failed";
}
