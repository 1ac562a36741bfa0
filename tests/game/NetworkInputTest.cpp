// The input that a network level's frames send to the other machine, as the
// other machine applies it to this player's sprite: whatever the keyboard
// lost in a poll, both machines end the frame with the same keys held.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/NetworkServices.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/frame/input/InputRecords.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/Sprite.h"
#include "support/GameHarness.h"

namespace {

namespace keys = platform::keys;

// A session of two whose other machine answers at once: what this machine
// sends each frame arrives, as the session's receive thread posts it, on the
// other machine's copy of this player, played here by "rightplayer".
class LoopbackSession final : public NetworkServices {
public:
    LoopbackSession() { SetNetworkServices(this); }
    ~LoopbackSession() override { SetNetworkServices(nullptr); }

    bool HasSession() const override { return true; }
    bool IsHost() const override { return true; }
    void QueueNetMessage(std::uint8_t type, const void* data, std::uint32_t size) override {
        InputEvent e;
        e.type = type;
        e.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        queue_.push_back(std::move(e));
    }
    void SendNetFrame() override {
        for (InputEvent& e : queue_)
            if (remote && (e.type == kInputEventKeys || e.type == kInputEventMouse))
                remote->input.PostInputEvent(std::move(e));
        queue_.clear();
    }
    void ClearNetQueue() override { queue_.clear(); }
    bool TakeFrameInputsReady() override { return true; }

    Sprite* remote = nullptr;

private:
    std::vector<InputEvent> queue_;
};

::testing::AssertionResult SameKeys(const Keyboard& local, const Sprite& remote) {
    for (std::uint32_t code = 0; code < 256; ++code)
        if (local.IsKeyDown(code) != remote.input.IsKeyDown(code))
            return ::testing::AssertionFailure() << "key " << code << " is " << (local.IsKeyDown(code) ? "down" : "up")
                                                 << " here and not on the other machine";
    return ::testing::AssertionSuccess();
}

// The Network level on a loopback session, its "rightplayer" given to the
// other player.
class NetworkInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.GoToLevel("Network"));
        remote = game.FindSprite("rightplayer");
        ASSERT_NE(remote, nullptr);
        ASSERT_TRUE(remote->input.networkPlayer);
        // The session gives the sprite to the other player.
        remote->input.playerTaken = 1;
        session.remote = remote;
        ASSERT_TRUE(game.RunFrames(1));
    }

    LoopbackSession session;
    GameHarness game;
    Sprite* remote = nullptr;
};

TEST_F(NetworkInputTest, AKeyReleasedInAnOverflowingPollIsReleasedOnTheOtherMachine) {
    game.PressKey(keys::Left);
    ASSERT_TRUE(game.RunFrames(1));
    ASSERT_TRUE(TheKeyboard->IsKeyDown(keys::Left));
    EXPECT_TRUE(remote->input.IsKeyDown(keys::Left));

    // A flood of key items between two frames fills the device's buffer; the
    // release of Left comes after it and is dropped, so the poll overflows
    // and the keyboard follows the device's state.
    for (int i = 0; i < 128; ++i) {
        game.PressKey(keys::A);
        game.ReleaseKey(keys::A);
    }
    game.ReleaseKey(keys::Left);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FALSE(TheKeyboard->IsKeyDown(keys::Left));
    EXPECT_TRUE(SameKeys(*TheKeyboard, *remote));
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_TRUE(SameKeys(*TheKeyboard, *remote));
}

TEST_F(NetworkInputTest, AButtonReleasedInAnOverflowingPollIsReleasedOnTheOtherMachine) {
    game.MoveMouseTo(300, 200);
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    ASSERT_TRUE(TheMouse->IsButtonDown(0));
    EXPECT_TRUE(remote->input.buttons[0].down);

    // 128 small moves are 256 items: the release after them is dropped.
    for (int i = 1; i <= 128; ++i) game.MoveMouseTo(300 + i % 2, 200 + i % 2);
    game.ReleaseButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FALSE(TheMouse->IsButtonDown(0));
    EXPECT_FALSE(remote->input.buttons[0].down) << "the button stays down on the other machine";
    EXPECT_EQ(remote->input.mouseWorldX, TheMouse->GetWorldX());
    EXPECT_EQ(remote->input.mouseWorldY, TheMouse->GetWorldY());
}

}  // namespace
