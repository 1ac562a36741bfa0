// Which dialogs answer: a video backend installs its own unless a caller
// installed others, and takes them away when it ends.
#include <gtest/gtest.h>

#include "engine/platform/FileDialogs.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/headless/ScriptedFileDialogs.h"

namespace {

// The installed dialogs are one pointer shared by the whole process, so the fixture sets it aside
// and puts it back, whichever way the test ends.
class FileDialogsInstall : public ::testing::Test {
protected:
    void SetUp() override {
        // GetFileDialogs is asked only once something is known to be installed; otherwise before_
        // stays null, and TearDown restores "none".
        if (platform::FileDialogsInstalled()) before_ = &platform::GetFileDialogs();
        // The backend installs its own dialogs only where it finds none, so the slot must be empty
        // first.
        platform::SetFileDialogs(nullptr);
    }
    void TearDown() override { platform::SetFileDialogs(before_); }

private:
    platform::FileDialogs* before_ = nullptr;
};

TEST_F(FileDialogsInstall, HeadlessBackendAnswersFromItsScriptWhileItLives) {
    {
        platform::HeadlessVideo video;
        ASSERT_EQ(&platform::GetFileDialogs(), &video.ScriptedDialogs());
        video.ScriptedDialogs().Answer("slot.sav");
        std::string path;
        EXPECT_TRUE(platform::GetFileDialogs().Ask({}, &path));
        EXPECT_EQ(path, "slot.sav");
        EXPECT_FALSE(platform::GetFileDialogs().Ask({}, &path));  // the script ran out: cancelled
        platform::GetFileDialogs().ShowError("Error", "bad file");
        ASSERT_EQ(video.ScriptedDialogs().Errors().size(), 1u);
    }
    EXPECT_FALSE(platform::FileDialogsInstalled());
}

TEST_F(FileDialogsInstall, AnInstalledScriptStaysAcrossABackendsLife) {
    platform::ScriptedFileDialogs mine;
    platform::SetFileDialogs(&mine);
    {
        platform::HeadlessVideo video;
        EXPECT_EQ(&platform::GetFileDialogs(), &mine);
    }
    // On its way out the backend may clear only dialogs that it installed itself.
    EXPECT_EQ(&platform::GetFileDialogs(), &mine);
}

}  // namespace
