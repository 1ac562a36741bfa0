/*
 * Feeds encoded key and mouse lists into SpriteInput and checks the per-sprite input records that
 * come out. A post only queues a list; the records change when ProcessInput drains the queue, and
 * that call also counts as one input frame for hold times and double clicks. A new SpriteInput
 * takes its world position from the global TheMouse, so the fixture sets that pointer before a
 * test body builds one. The last test posts from a second thread to check that the queue neither
 * loses, repeats nor reorders lists.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/frame/input/Mouse.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "engine/world/SpriteInput.h"

namespace dik = platform::keys;
using platform::ScriptedDevice;

namespace {

InputEvent Keys(std::initializer_list<KeyEvent> events) {
    std::vector<KeyEvent> v(events);
    return InputEvent{kInputEventKeys, EncodeKeyEvents(v.data(), static_cast<std::uint32_t>(v.size()))};
}

InputEvent MouseList(std::initializer_list<MouseEvent> events) {
    std::vector<MouseEvent> v(events);
    return InputEvent{kInputEventMouse, EncodeMouseEvents(v.data(), static_cast<std::uint32_t>(v.size()))};
}

class SpriteInputTest : public ::testing::Test {
protected:
    void SetUp() override { TheMouse = &mouse; }
    void TearDown() override { TheMouse = nullptr; }
    ScriptedDevice device;
    Mouse mouse{device, Rect{0, 0, 1024, 768}};
};

// The mouse's list travels as it is: a 300-pixel move arrives as its low byte
// (44), while the world position it carries is exact.
TEST_F(SpriteInputTest, MouseListsArriveAsTheirLowBytesWithExactWorldPositions) {
    device.Script({ScriptedDevice::MoveX(300), ScriptedDevice::MoveY(-20), ScriptedDevice::Button(0, true)});
    MouseEvent events[kFrameEventCapacity];
    const std::uint32_t n = mouse.Poll(events);
    ASSERT_EQ(n, 3u);
    SpriteInput s;
    s.mouseY = 100;
    s.PostInputEvent(InputEvent{kInputEventMouse, EncodeMouseEvents(events, n)});
    s.ProcessInput();
    // 300 is 256 + 44, so the low byte is 44; -20 fits a signed byte and survives. The local Y
    // goes from 100 to 80, while the world Y stops at the rectangle's top, 0.
    EXPECT_EQ(s.mouseDeltaX, 44);
    EXPECT_EQ(s.mouseX, 44);
    EXPECT_EQ(s.mouseWorldX, 300);
    EXPECT_EQ(s.mouseDeltaY, -20);
    EXPECT_EQ(s.mouseY, 80);
    EXPECT_EQ(s.mouseWorldY, 0);
    EXPECT_TRUE(s.mouseMovedX && s.mouseMovedY);
    EXPECT_TRUE(s.buttons[0].down && s.buttons[0].pressed);
    EXPECT_EQ(s.QueuedCount(), 0u);
}

TEST_F(SpriteInputTest, KeysUpdateOnceAFrameAndOtherTypesAreDropped) {
    SpriteInput s;
    // Up goes down and up within one list, so the later event decides and the key ends released.
    s.PostInputEvent(Keys({MakeKeyEvent(dik::Left, true), MakeKeyEvent(dik::Up, true), MakeKeyEvent(dik::Up, false)}));
    s.PostInputEvent(InputEvent{8, {}});
    s.PostInputEvent(InputEvent{77, {1, 2, 3}});
    s.PostInputEvent(InputEvent{kInputEventKeys, {dik::Right, 1, 0xFF}});  // an odd trailing byte is ignored
    s.ProcessInput();
    EXPECT_TRUE(s.IsKeyDown(dik::Left));
    EXPECT_TRUE(s.keys[dik::Left].pressed);
    EXPECT_TRUE(s.IsKeyDown(dik::Right));
    EXPECT_TRUE(s.IsKeyUp(dik::Up));
    // Four posts handled by one call still count as a single frame.
    EXPECT_EQ(s.inputFrame, 1u);
    s.ProcessInput();
    EXPECT_EQ(s.keys[dik::Left].framesHeld, 2u);
    EXPECT_FALSE(s.keys[dik::Left].pressed);

    // Positions stay in the local mouse's rectangle; a mouse list clears the
    // moved flags first.
    s.mouseX = 1020;
    // 1020 + 100 would be 1120; the right edge 1024 is exclusive, so the position stops at 1023.
    s.PostInputEvent(MouseList({MouseEvent{kMouseEventX, 100, 0, 5}}));
    s.ProcessInput();
    EXPECT_EQ(s.mouseX, 1023);
    // The wheel byte is signed: 0x88 is 136, and 136 - 256 = -120.
    s.PostInputEvent(MouseList({MouseEvent{kMouseEventWheel, 0x88, 0, 0}}));
    s.ProcessInput();
    EXPECT_FALSE(s.mouseMovedX);
    EXPECT_TRUE(s.wheelMoved);
    EXPECT_EQ(s.wheelDelta, -120);
}

TEST_F(SpriteInputTest, DoubleClicksCountProcessedFrames) {
    SpriteInput s;
    std::vector<std::uint32_t> seen;
    for (std::uint32_t frame = 1; frame <= 20; ++frame) {
        if (frame == 3 || frame == 10) s.PostInputEvent(MouseList({MouseEvent{kMouseEventButton1, 1, 0, 0}}));
        if (frame == 4 || frame == 11) s.PostInputEvent(MouseList({MouseEvent{kMouseEventButton1, 0, 0, 0}}));
        // Runs in frames without a post too, so the clicks at 3 and 10 are seven frames apart.
        // Only frame 10 may be recorded, which also shows that the flag lasts one frame.
        s.ProcessInput();
        if (s.doubleClicked[1]) seen.push_back(frame);
    }
    EXPECT_EQ(seen, std::vector<std::uint32_t>{10});
}

TEST_F(SpriteInputTest, CopiesTakeTheRecordsButNotTheQueueAndResetTakesTheMousePosition) {
    mouse.x = 12;
    mouse.y = 34;
    SpriteInput s;
    EXPECT_EQ(s.mouseWorldX, 12);
    EXPECT_EQ(s.mouseWorldY, 34);
    s.networkPlayer = 1;
    s.keys[dik::A].down = 1;
    s.PostInputEvent(Keys({MakeKeyEvent(dik::B, true)}));
    SpriteInput copy(s);
    EXPECT_EQ(copy.networkPlayer, 1);
    EXPECT_TRUE(copy.IsKeyDown(dik::A));
    EXPECT_EQ(copy.QueuedCount(), 0u);
    EXPECT_EQ(s.QueuedCount(), 1u);
    copy.Reset();
    EXPECT_EQ(copy.networkPlayer, 0);
    EXPECT_TRUE(copy.IsKeyUp(dik::A));
}

// The network threads post while the main thread processes: nothing is lost
// or applied twice.
TEST_F(SpriteInputTest, PostsFromAnotherThreadAreEachAppliedOnce) {
    SpriteInput s;
    constexpr int kPosts = 700;  // below the rectangle's bottom
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) s.PostInputEvent(MouseList({MouseEvent{kMouseEventY, 1, 0, i}}));
    });
    std::int32_t lastWorld = -1;
    int frames = 0;
    while (true) {
        const std::int32_t before = s.mouseY;
        s.ProcessInput();
        ++frames;
        // Each post moves Y by 1 and carries its own index as world Y, so the final value 699
        // proves that the last post was applied last.
        if (s.mouseY != before) lastWorld = s.mouseWorldY;
        if (s.mouseY == kPosts) break;
        ASSERT_LT(frames, 10000000);
    }
    poster.join();
    // One more pass after the join would expose a list that was still queued or applied again.
    s.ProcessInput();
    EXPECT_EQ(s.mouseY, kPosts);
    EXPECT_EQ(lastWorld, kPosts - 1);
}

}  // namespace
