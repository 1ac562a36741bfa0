/*
 * Drives the keyboard and mouse with scripted device items and checks what one poll per frame
 * makes of them: key records, cursor, buttons, event lists, recordings and replays. A test scripts
 * the items first, then calls Frame, which polls the mouse and then the keyboard, and then
 * compares the results. The records carry over from frame to frame, so the order of the steps
 * within a test matters. The fake host decides whether a poll also records, or takes its input
 * from stored frames instead of the devices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "tests/frame/input/InputTestSupport.h"

using platform::PollResult;
using platform::ScriptedDevice;
namespace dik = platform::keys;

namespace {

// The member order matters. The host comes first so that it is registered before the keyboard and
// mouse are built and removed after they are gone; the scripted devices come before the objects
// that are given them.
struct Devices {
    FakeInputHost host;
    ScriptedDevice keyDevice;
    ScriptedDevice mouseDevice;
    Keyboard keyboard{keyDevice};
    // The right and bottom edges are exclusive, so the cursor stays within 0 to 639 and 0 to 479.
    Mouse mouse{mouseDevice, Rect{0, 0, 640, 480}};
    KeyEvent keyEvents[kFrameEventCapacity];
    MouseEvent mouseEvents[kFrameEventCapacity];

    // The global pointers follow the newest Devices, which is why a test that loops over cases can
    // build a fresh one for each.
    Devices() {
        TheKeyboard = &keyboard;
        TheMouse = &mouse;
    }
    // One frame's polls, mouse first as the frame does.
    void Frame() {
        mouseCount = mouse.Poll(mouseEvents);
        keyCount = keyboard.Poll(keyEvents);
    }
    std::uint32_t mouseCount = 0;
    std::uint32_t keyCount = 0;
};

TEST(KeyboardTest, PressAndReleaseInOnePollLeavesTheKeyUpButListsBothEvents) {
    Devices d;
    // Both items arrive in a single poll, so the list can report a click that the final record no
    // longer shows.
    d.keyDevice.Script({ScriptedDevice::Key(dik::Space, true), ScriptedDevice::Key(dik::Space, false)});
    d.Frame();
    ASSERT_EQ(d.keyCount, 2u);
    // A press is listed as the key code plus 256, a release as the bare code.
    EXPECT_EQ(d.keyEvents[0], dik::Space + 256);
    EXPECT_EQ(d.keyEvents[1], dik::Space);
    const KeyRecord& k = d.keyboard.keys[dik::Space];
    EXPECT_EQ(k.down, 0);
    EXPECT_EQ(k.pressed, 0);
    // The key ended the poll up, so this counts as its first frame up, although it was down for a
    // moment.
    EXPECT_EQ(k.framesUp, 1u);
}

TEST(KeyboardTest, HeldAndUpFramesFollowTheRecordTable) {
    Devices d;
    struct Step {
        bool scriptDown, scriptUp;
        int down, pressed;
        std::uint32_t held, up, upTotal;
    };
    // A press sets the up counter to zero but leaves the total alone. The release in the fifth row
    // therefore gives 1 and 2, and the next idle frame 2 and 3. The held counter already reads 1
    // in the frame of the press.
    const Step steps[] = {
        {false, false, 0, 0, 0, 1, 1},  // never pressed: counts up
        {true, false, 1, 1, 1, 0, 1},   // goes down: pressed once
        {false, false, 1, 0, 2, 0, 1},
        {false, false, 1, 0, 3, 0, 1},
        {false, true, 0, 0, 0, 1, 2},   // released: the up counters resume
        {false, false, 0, 0, 0, 2, 3},
        {true, false, 1, 1, 1, 0, 3},   // pressed again
    };
    for (const Step& s : steps) {
        if (s.scriptDown) d.keyDevice.Script({ScriptedDevice::Key(dik::A, true)});
        else if (s.scriptUp) d.keyDevice.Script({ScriptedDevice::Key(dik::A, false)});
        else d.keyDevice.Script({});
        d.Frame();
        const KeyRecord& k = d.keyboard.keys[dik::A];
        EXPECT_EQ(k.down, s.down);
        EXPECT_EQ(k.pressed, s.pressed);
        EXPECT_EQ(k.framesHeld, s.held);
        EXPECT_EQ(k.framesUp, s.up);
        EXPECT_EQ(k.framesUpTotal, s.upTotal);
        EXPECT_EQ(d.keyboard.WasKeyPressed(dik::A), s.pressed != 0);
        EXPECT_EQ(d.keyboard.IsKeyDown(dik::A), s.down != 0);
    }
    // Codes above 255 select the record of their low byte.
    EXPECT_TRUE(d.keyboard.IsKeyDown(0x100 + dik::A));
    // The last row left A held down.
    EXPECT_FALSE(d.keyboard.NoKeyDown());
}

// The poll results: not acquired clears, input lost clears and acquires
// again, any other failure keeps the records; an overflow keeps the items
// that came and then follows the device's held state, so no key sticks, and
// its list holds the keys that changed (here Left's release), so none sticks
// on the other machine either.
TEST(KeyboardTest, PollResultsClearKeepOrResynchroniseTheRecords) {
    struct Case {
        PollResult result;
        bool expectDown;
        int expectAcquires;
        std::uint32_t expectEvents;
    };
    const Case cases[] = {
        {PollResult::NotAcquired, false, 0, 0},
        {PollResult::InputLost, false, 1, 0},
        {PollResult::Other, true, 0, 0},
        {PollResult::BufferOverflow, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        Devices d;
        d.keyDevice.Script({ScriptedDevice::Key(dik::Left, true)});
        d.Frame();
        ASSERT_TRUE(d.keyboard.IsKeyDown(dik::Left));
        // Acquires are compared with this count, so those made before the failing poll are left
        // out.
        const int acquiresBefore = d.keyDevice.AcquireCount();
        // The release of Left was among the dropped items; the device holds nothing now.
        d.keyDevice.Script(c.result, {ScriptedDevice::Key(dik::Right, true)});
        // Right's press did arrive, but the device says the key is up again. It was up before the
        // poll and is up after it, so the overflow list holds only the release of Left.
        d.keyDevice.SetDownNow(dik::Right, false);
        d.Frame();
        EXPECT_EQ(d.keyCount, c.expectEvents);
        if (c.result == PollResult::BufferOverflow) {
            EXPECT_EQ(d.keyEvents[0], MakeKeyEvent(dik::Left, false));
        }
        EXPECT_EQ(d.keyboard.IsKeyDown(dik::Left), c.expectDown);
        EXPECT_EQ(d.keyDevice.AcquireCount() - acquiresBefore, c.expectAcquires);
        if (c.result == PollResult::Other) {
            // Still 1 and not 2: after such a failure the records are left as they were, and even
            // the counters do not advance.
            EXPECT_EQ(d.keyboard.keys[dik::Left].framesHeld, 1u);
        }
    }
}

TEST(KeyboardTest, OverflowKeepsKeysTheDeviceStillHolds) {
    Devices d;
    // The device itself still reports Up as held, so following its state after the overflow must
    // not release the key that has just been pressed.
    d.keyDevice.SetDownNow(dik::Up, true);
    d.keyDevice.Script(PollResult::BufferOverflow, {ScriptedDevice::Key(dik::Up, true)});
    d.Frame();
    EXPECT_TRUE(d.keyboard.IsKeyDown(dik::Up));
    EXPECT_TRUE(d.keyboard.WasKeyPressed(dik::Up));
}

TEST(MouseTest, DoubleClickWindowIsFiveToTwentyFivePolls) {
    struct Case {
        std::vector<std::uint32_t> presses;
        std::vector<std::uint32_t> doubleClicks;
    };
    // Both ends of the window count: gaps of 5 and 25 polls pass, 4 and 30 do not. In the last
    // case the press at 135 starts a new wait, and 140 completes it with a gap of 5.
    const Case cases[] = {
        {{100, 110}, {110}},
        {{100, 104}, {}},                // too soon
        {{100, 105}, {105}},             // shortest gap
        {{100, 125}, {125}},             // longest gap
        {{100, 130, 135}, {}},           // too late; 130 starts no wait, 135 does
        {{100, 130, 135, 140}, {140}},
    };
    for (const Case& c : cases) {
        Devices d;
        std::vector<std::uint32_t> seen;
        // Two polls after the last press leave room for its release and one idle frame, in which
        // no further double click may appear.
        const std::uint32_t last = c.presses.back() + 2;
        for (std::uint32_t poll = 1; poll <= last; ++poll) {
            bool press = std::find(c.presses.begin(), c.presses.end(), poll) != c.presses.end();
            // Each button is let go one poll after its press.
            bool release = std::find(c.presses.begin(), c.presses.end(), poll - 1) != c.presses.end();
            if (press) d.mouseDevice.Script({ScriptedDevice::Button(0, true)});
            else if (release) d.mouseDevice.Script({ScriptedDevice::Button(0, false)});
            else d.mouseDevice.Script({});
            d.Frame();
            // The window is measured in polls, so the mouse's own counter has to agree with the
            // loop for the gaps in the table to hold.
            ASSERT_EQ(d.mouse.pollCount, poll);
            EXPECT_EQ(d.mouse.WasButtonPressed(0), press);
            if (d.mouse.WasDoubleClicked(0)) seen.push_back(poll);
        }
        EXPECT_EQ(seen, c.doubleClicks) << "first press " << c.presses[0] << ", second " << c.presses[1];
    }
}

TEST(MouseTest, MovesStayInsideTheMotionRectangle) {
    Devices d;
    // The half is there to show that a world coordinate is truncated after the viewport has been
    // added.
    d.host.viewportX = 100.5f;
    d.host.viewportY = 20;
    d.mouseDevice.Script({ScriptedDevice::MoveX(1000), ScriptedDevice::MoveY(-50)});
    d.Frame();
    EXPECT_EQ(d.mouse.x, 639);
    EXPECT_EQ(d.mouse.y, 0);
    // The delta keeps the full movement although the cursor stopped at the edge.
    EXPECT_EQ(d.mouse.deltaX, 1000);
    EXPECT_TRUE(d.mouse.Moved());
    ASSERT_EQ(d.mouseCount, 2u);
    EXPECT_EQ(d.mouseEvents[0].kind, kMouseEventX);
    // An event has one byte for the movement: 1000 is 0x3E8, so 0xE8 is kept. The world coordinate
    // beside it comes from the limited cursor position.
    EXPECT_EQ(d.mouseEvents[0].value, 1000 & 0xFF);
    EXPECT_EQ(d.mouseEvents[0].world, 739);  // 100.5 + 639, truncated
    EXPECT_EQ(d.mouseEvents[1].kind, kMouseEventY);
    // Read as a signed byte, the value gives small negative moves back unchanged.
    EXPECT_EQ(static_cast<std::int8_t>(d.mouseEvents[1].value), -50);
    EXPECT_EQ(d.mouseEvents[1].world, 20);
    EXPECT_EQ(d.mouse.GetWorldX(), 739);

    // The y moves add up to 480, one more than the last row, so the cursor stops at 479.
    d.mouseDevice.Script({ScriptedDevice::MoveX(-2000), ScriptedDevice::MoveY(479), ScriptedDevice::MoveY(1)});
    d.Frame();
    EXPECT_EQ(d.mouse.x, 0);
    EXPECT_EQ(d.mouse.y, 479);

    // Nothing moved: the flags clear; SetLocation takes only points inside.
    d.mouseDevice.Script({});
    d.Frame();
    EXPECT_FALSE(d.mouse.Moved());
    EXPECT_TRUE(d.mouse.SetLocation(639, 479));
    EXPECT_FALSE(d.mouse.SetLocation(640, 10));
    EXPECT_FALSE(d.mouse.SetLocation(-1, 10));
    // A refused location changes nothing, so x is still that of the accepted call.
    EXPECT_EQ(d.mouse.x, 639);
}

TEST(MouseTest, ScaleTruncatesAndOtherItemsLeaveZeroSlots) {
    Devices d;
    d.mouse.scale = 0.5f;
    // The scale turns 7 into 3.5, cut to 3. It applies to the wheel as well: -240 becomes -120,
    // which fits a signed byte.
    d.mouseDevice.Script({ScriptedDevice::MoveX(7), ScriptedDevice::Button(3, true), ScriptedDevice::Wheel(-240),
                          ScriptedDevice::Button(2, true)});
    d.Frame();
    ASSERT_EQ(d.mouseCount, 4u);
    EXPECT_EQ(d.mouse.deltaX, 3);
    EXPECT_EQ(d.mouse.x, 3);
    // Button 3 has no event kind here, but its item still takes a slot, so the list stays in step
    // with the device's items.
    EXPECT_EQ(d.mouseEvents[1].kind, kMouseEventNone);
    EXPECT_EQ(d.mouseEvents[1].world, 0);
    EXPECT_EQ(d.mouseEvents[2].kind, kMouseEventWheel);
    EXPECT_EQ(static_cast<std::int8_t>(d.mouseEvents[2].value), -120);
    EXPECT_EQ(d.mouseEvents[3].kind, kMouseEventButton2);
    EXPECT_EQ(d.mouseEvents[3].value, 1);
    EXPECT_TRUE(d.mouse.IsButtonDown(2));
    EXPECT_FALSE(d.mouse.NoButtonDown());
}

TEST(MouseTest, PollResultsClearOrKeepTheButtons) {
    struct Case {
        PollResult result;
        bool expectDown;
        int expectAcquires;
    };
    const Case cases[] = {
        {PollResult::NotAcquired, false, 0},
        {PollResult::InputLost, false, 1},
        {PollResult::Other, true, 0},
        {PollResult::BufferOverflow, false, 0},  // the device no longer holds it
    };
    for (const Case& c : cases) {
        Devices d;
        d.mouseDevice.Script({ScriptedDevice::Button(1, true)});
        d.Frame();
        ASSERT_TRUE(d.mouse.IsButtonDown(1));
        const int before = d.mouseDevice.AcquireCount();
        d.mouseDevice.Script(c.result, {ScriptedDevice::MoveX(5)});
        d.Frame();
        EXPECT_EQ(d.mouse.IsButtonDown(1), c.expectDown);
        EXPECT_EQ(d.mouseDevice.AcquireCount() - before, c.expectAcquires);
        if (c.result != PollResult::BufferOverflow) {
            // The scripted move is not taken from a poll that failed; only an overflow still
            // delivers its items.
            EXPECT_EQ(d.mouseCount, 0u);
            continue;
        }
        // The move, then the release the overflow found, for the other machine.
        ASSERT_EQ(d.mouseCount, 2u);
        EXPECT_EQ(d.mouseEvents[0].kind, kMouseEventX);
        EXPECT_EQ(d.mouseEvents[0].value, 5);
        EXPECT_EQ(d.mouseEvents[1].kind, kMouseEventButton1);
        EXPECT_EQ(d.mouseEvents[1].value, 0);
    }
}

TEST(RecordingTest, PollsAppendFlagsSummedMovesAndHeldKeys) {
    Devices d;
    d.host.recording = true;
    // The two x moves are recorded as one sum of 7. Button 0 is pressed and released within the
    // poll and its flag is still set, so a quick click is not lost from the recording.
    d.mouseDevice.Script({ScriptedDevice::MoveX(3), ScriptedDevice::MoveX(4), ScriptedDevice::Button(0, true),
                          ScriptedDevice::Button(0, false), ScriptedDevice::Wheel(120)});
    d.keyDevice.Script({ScriptedDevice::Key(dik::W, true), ScriptedDevice::Key(dik::Escape, true)});
    d.Frame();
    d.mouseDevice.Script({ScriptedDevice::MoveY(-9), ScriptedDevice::Button(2, true)});
    d.keyDevice.Script({ScriptedDevice::Key(dik::W, false)});
    d.Frame();
    // These refer to the host's own lists, so the size checked at the end includes whatever later
    // polls append.
    const auto& keys = d.host.keyFrames;
    const auto& mouse = d.host.mouseFrames;
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_EQ(mouse.size(), 2u);
    // The held keys are listed by ascending code, not in the order they were pressed: W was
    // scripted first.
    EXPECT_EQ(keys[0], (std::vector<std::uint8_t>{dik::Escape, dik::W}));
    // Escape was not scripted again but is still held. A key frame lists the keys that are down,
    // not the changes.
    EXPECT_EQ(keys[1], (std::vector<std::uint8_t>{dik::Escape}));
    EXPECT_EQ(mouse[0].flags, kRecordButton0 | kRecordMovedX | kRecordWheel);
    EXPECT_EQ(mouse[0].x, 7);
    EXPECT_EQ(mouse[0].wheel, 120);
    EXPECT_EQ(mouse[1].flags, kRecordMovedY | kRecordButton2);
    EXPECT_EQ(mouse[1].y, -9);

    // Not recording, or no level: nothing is appended.
    d.host.recording = false;
    d.Frame();
    d.host.recording = true;
    d.host.hasLevel = false;
    d.Frame();
    EXPECT_EQ(keys.size(), 2u);
}

// Two stored frames are ready for both devices and replay is already on, so the first Frame call
// of a test plays frame 0.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartupDirectory = "/start";
        d.host.keyFrames = {{dik::Left}, {dik::Left, dik::Space}};
        d.host.mouseFrames = {{kRecordMovedX | kRecordButton0, 10, 0, 0},
                              {kRecordMovedY, 99, -5, 0}};  // x not flagged: the cursor and its delta stay
        d.host.replaying = true;
        // The replayed moves are relative, so a known start makes the results exact: x becomes 100
        // + 10 = 110, and y later 100 - 5 = 95.
        d.mouse.SetLocation(100, 100);
    }
    Devices d;
};

TEST_F(ReplayTest, FramesFeedThePollsUntilTheyRunOut) {
    // Live items are ignored, apart from the end key, and no events are listed.
    d.mouseDevice.Script({ScriptedDevice::MoveX(50)});
    d.keyDevice.Script({ScriptedDevice::Key(dik::Q, true)});
    d.Frame();
    EXPECT_EQ(d.mouseCount, 0u);
    EXPECT_EQ(d.keyCount, 0u);
    EXPECT_EQ(d.mouse.x, 110);
    EXPECT_TRUE(d.mouse.WasButtonPressed(0));
    EXPECT_TRUE(d.keyboard.WasKeyPressed(dik::Left));
    EXPECT_FALSE(d.keyboard.IsKeyDown(dik::Q));

    d.Frame();
    // The second frame stores an x of 99 without the flag for it, so the value is not used.
    EXPECT_EQ(d.mouse.x, 110);
    EXPECT_EQ(d.mouse.deltaX, 10) << "as a live frame without x movement leaves it";
    EXPECT_EQ(d.mouse.y, 95);
    // Each mouse frame gives the full button state. The second one has no button flag, which
    // releases button 0.
    EXPECT_FALSE(d.mouse.IsButtonDown(0));
    EXPECT_TRUE(d.keyboard.IsKeyDown(dik::Left));
    EXPECT_FALSE(d.keyboard.WasKeyPressed(dik::Left));
    EXPECT_TRUE(d.keyboard.WasKeyPressed(dik::Space));
    EXPECT_TRUE(d.host.loadRequests.empty());

    // The frames ran out: both devices end the replay.
    d.Frame();
    EXPECT_FALSE(d.host.replaying);
    // The mouse and the keyboard each restore the frame rate when their frames run out, but only
    // one load request may result.
    EXPECT_EQ(d.host.frameRateRestores, 2);
    ASSERT_EQ(d.host.loadRequests.size(), 1u);
    EXPECT_EQ(d.host.loadRequests[0], "/start\\gamesavewhenreplay.sat");
    EXPECT_TRUE(d.keyboard.NoKeyDown());
    // Both counters return to zero, so another replay would begin at its first frame.
    EXPECT_EQ(d.keyboard.replayFrame, 0u);
    EXPECT_EQ(d.mouse.replayFrame, 0u);

    // Live again.
    d.keyDevice.Script({ScriptedDevice::Key(dik::Q, true)});
    d.Frame();
    EXPECT_EQ(d.keyCount, 1u);
}

TEST_F(ReplayTest, TheEndKeyStopsItAtOnce) {
    // F4 has the code 62 that the fake host names as its end key. It is read from the live device,
    // although replay ignores the other live keys.
    d.keyDevice.Script({ScriptedDevice::Key(dik::F4, true)});
    d.Frame();
    EXPECT_FALSE(d.host.replaying);
    EXPECT_EQ(d.host.loadRequests.size(), 1u);
    EXPECT_TRUE(d.keyboard.NoKeyDown());
    // The mouse is polled before the keyboard sees the end key, so stopping has to clear the
    // mouse's frame counter and buttons too.
    EXPECT_EQ(d.mouse.replayFrame, 0u);
    EXPECT_FALSE(d.mouse.IsButtonDown(0));
}

}  // namespace
