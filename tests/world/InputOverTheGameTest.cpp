// The devices' default host: recording into the current level and replaying
// from it through the game object's flags, with no stand-in between.
#include <gtest/gtest.h>

#include "engine/frame/input/InputHost.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "tests/world/LevelFixture.h"

using namespace level_test;
using platform::ScriptedDevice;
namespace keys = platform::keys;

namespace {

class InputOverTheGameTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        GoTo(3);
        TheKeyboard = &keyboard;
        TheMouse = &mouse;
    }
    void TearDown() override {
        TheKeyboard = nullptr;
        TheMouse = nullptr;
        LevelTest::TearDown();
    }
    void Frame() {
        mouse.Poll(mouseEvents);
        keyboard.Poll(keyEvents);
    }
    ScriptedDevice keyDevice, mouseDevice;
    Keyboard keyboard{keyDevice};
    Mouse mouse{mouseDevice, Rect{0, 0, 640, 480}};
    MouseEvent mouseEvents[kFrameEventCapacity];
    KeyEvent keyEvents[kFrameEventCapacity];
};

TEST_F(InputOverTheGameTest, PollsRecordIntoTheLevelAndReplayFromIt) {
    TheGame->recording = 1;
    mouseDevice.Script({ScriptedDevice::MoveX(5), ScriptedDevice::Button(0, true)});
    keyDevice.Script({ScriptedDevice::Key(keys::Right, true)});
    Frame();
    mouseDevice.Script({ScriptedDevice::Button(0, false)});
    keyDevice.Script({ScriptedDevice::Key(keys::Right, false)});
    Frame();
    TheGame->recording = 0;
    const InputRecording& r = CurrentLevel->recording;
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys[0], std::vector<std::uint8_t>{keys::Right});
    EXPECT_TRUE(r.keys[1].empty());
    ASSERT_EQ(r.mouseFlags.size(), 2u);
    EXPECT_EQ(r.mouseFlags[0], kRecordButton0 | kRecordMovedX);
    EXPECT_EQ(r.mouseMoves[0].x, 5);

    // Replayed: the same records, then the end asks for the return save.
    mouse.SetLocation(100, 100);
    TheGame->replaying = 1;
    TheGame->loadPending = 0;
    Frame();
    EXPECT_TRUE(keyboard.WasKeyPressed(keys::Right));
    EXPECT_TRUE(mouse.WasButtonPressed(0));
    EXPECT_EQ(mouse.x, 105);
    Frame();
    EXPECT_FALSE(keyboard.IsKeyDown(keys::Right));
    EXPECT_EQ(TheGame->replaying, 1);
    Frame();
    EXPECT_EQ(TheGame->replaying, 0);
    EXPECT_EQ(TheGame->loadPending, 1);
    EXPECT_NE(std::string(TheGame->loadPath.c_str()).find("gamesavewhenreplay.sat"), std::string::npos);
}

}  // namespace

// Particle systems spawned without a stand-in join the current level.
#include "engine/world/ParticleSystem.h"

namespace {

TEST_F(InputOverTheGameTest, SpawnedParticleSystemsJoinTheCurrentLevel) {
    auto* tmpl = new ParticleSystem(2, -1, -1);
    tmpl->SetName("ParticleSystem");
    CurrentLevel->AddParticleSystem(tmpl);
    ParticleSystem* copy = tmpl->Spawn();
    EXPECT_EQ(CurrentLevel->particleSystems.First(), copy);
    EXPECT_EQ(FindParticleSystem("ParticleSystem"), copy);
    EXPECT_EQ(CurrentLevel->particleSystems.GetCount(), 2u);
}

}  // namespace

namespace {
// A key held when a file dialog opens does not stay down in the game after it.
TEST_F(InputOverTheGameTest, FileDialogsLeaveNoKeyOrButtonDown) {
    keyDevice.Script({ScriptedDevice::Key(keys::A, true)});
    mouseDevice.Script({ScriptedDevice::Button(0, true)});
    Frame();
    ASSERT_TRUE(keyboard.IsKeyDown(keys::A));
    TheGame->SaveGame();  // no path: the dialog asks (and is cancelled)
    EXPECT_FALSE(keyboard.IsKeyDown(keys::A));
    EXPECT_FALSE(mouse.buttons[0].down);
}
}  // namespace
