/*
 * Feeds key and mouse events into the system input sink and reads them back from the buffered
 * devices, then checks the table that turns SDL scancodes into one-byte key codes. Events reach a
 * device's queue only while it is acquired, so a test calls Acquire before it pushes. Read empties
 * the queue and its result also reports lost focus or an overflow, while IsDownNow answers from a
 * held state kept apart from the queue. The devices outlive a single test, so the fixture
 * unacquires them before and after each one.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <set>

#include "engine/platform/BufferedInput.h"
#include "engine/platform/InputDevice.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/sdl/ScancodeTable.h"

using namespace platform;

namespace {

// The system devices as the engine reads them, fed through the sink.
class SystemInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyboardDevice().Unacquire();
        MouseDevice().Unacquire();
    }
    void TearDown() override { SetUp(); }
    static PollResult ReadAll(BufferedDevice& d, std::vector<DeviceItem>* out) {
        DeviceItem items[kDeviceBufferSize];
        // The count is used below whatever the result, so Read has to set it on failure too; the
        // 99 must not survive.
        std::uint32_t n = 99;
        PollResult r = d.Read(items, kDeviceBufferSize, &n);
        out->assign(items, items + n);
        return r;
    }
};

TEST_F(SystemInputTest, TheSinkFeedsTheSystemDevicesThatFollowTheFocus) {
    BufferedDevice& keyboard = SystemKeyboardDevice();
    BufferedDevice& mouse = SystemMouseDevice();
    std::vector<DeviceItem> items;
    SystemInput().PushKey(keys::A, true);  // not acquired: dropped
    EXPECT_EQ(ReadAll(keyboard, &items), PollResult::NotAcquired);

    keyboard.Acquire();
    mouse.Acquire();
    SystemInput().PushKey(keys::A, true);
    SystemInput().PushKey(keys::A, false);
    SystemInput().PushKey(0, true);  // no key
    SystemInput().PushMouseMotion(-3, 0);  // no y item for a zero delta
    SystemInput().PushWheel(120);
    SystemInput().PushButton(2, true);
    SystemInput().PushButton(7, true);  // any other button is the fourth
    ASSERT_EQ(ReadAll(keyboard, &items), PollResult::Ok);
    // Only the press and release made after Acquire are here: the earlier press was not kept for
    // later, and key 0 adds no item.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].data, kItemDown);
    EXPECT_EQ(items[1].data, 0u);
    ASSERT_EQ(ReadAll(mouse, &items), PollResult::Ok);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].offset, kMouseOffsetX);
    // The data field is unsigned, so a movement to the left is stored as its 32-bit pattern and
    // has to be cast back.
    EXPECT_EQ(static_cast<std::int32_t>(items[0].data), -3);
    EXPECT_EQ(items[1].offset, kMouseOffsetWheel);
    EXPECT_EQ(items[2].offset, kMouseOffsetButton0 + 2);
    EXPECT_EQ(items[3].offset, kMouseOffsetButton0 + 3);
    // The queue was emptied by the read above, yet the button still counts as held because no
    // release has come.
    EXPECT_TRUE(mouse.IsDownNow(kMouseOffsetButton0 + 2));

    SystemInput().SetFocus(false);
    // The loss is reported once per device, then the plain unacquired state. The keyboard's reads
    // do not use up the mouse's report.
    EXPECT_EQ(ReadAll(keyboard, &items), PollResult::InputLost);
    EXPECT_EQ(ReadAll(keyboard, &items), PollResult::NotAcquired);
    EXPECT_EQ(ReadAll(mouse, &items), PollResult::InputLost);
}

TEST_F(SystemInputTest, AFullBufferReportsTheOverflowAndTheHeldStateFollowsDroppedItems) {
    BufferedDevice& keyboard = SystemKeyboardDevice();
    keyboard.Acquire();
    // Alternating presses and releases fill the queue exactly, so the three events that follow
    // find no room.
    for (std::uint32_t i = 0; i < kDeviceBufferSize; ++i) SystemInput().PushKey(keys::Z, i % 2 == 0);
    SystemInput().PushKey(keys::Q, true);
    SystemInput().PushKey(keys::Q, false);
    SystemInput().PushKey(keys::E, true);
    std::vector<DeviceItem> items;
    EXPECT_EQ(ReadAll(keyboard, &items), PollResult::BufferOverflow);
    EXPECT_EQ(items.size(), kDeviceBufferSize);
    EXPECT_FALSE(keyboard.IsDownNow(keys::Q));
    EXPECT_TRUE(keyboard.IsDownNow(keys::E));
    // The overflow is reported by one read only; once the queue has been emptied, the next is Ok
    // again.
    EXPECT_EQ(ReadAll(keyboard, &items), PollResult::Ok);
}

TEST(ScancodeTableTest, CoversTheKeyboardWithOneCodePerKey) {
    std::set<std::int32_t> scancodes;
    for (std::size_t i = 0; i < sdl::kScancodeTableSize; ++i) {
        // The insert fails on a repeated scancode, which would make the key's code ambiguous.
        EXPECT_TRUE(scancodes.insert(sdl::kScancodeTable[i].scancode).second) << sdl::kScancodeTable[i].scancode;
        EXPECT_NE(sdl::kScancodeTable[i].keyCode, 0);
    }
    struct Case {
        SDL_Scancode sc;
        std::uint8_t code;
    };
    // Keys that double another one have its code plus 128: Return is 28 and keypad Enter 156,
    // keypad period is 83 and Delete 211.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_1, 2},        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},       {SDL_SCANCODE_W, 17},       {SDL_SCANCODE_R, 19},
        {SDL_SCANCODE_RETURN, 28},  {SDL_SCANCODE_A, 30},       {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_SPACE, 57},   {SDL_SCANCODE_F1, 59},      {SDL_SCANCODE_F4, 62},
        {SDL_SCANCODE_F10, 68},     {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},  {SDL_SCANCODE_DOWN, 208},   {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_KP_7, 71},    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_LSHIFT, 42},
    };
    for (const Case& c : cases) EXPECT_EQ(sdl::KeyCodeFromScancode(c.sc), c.code) << c.sc;
    // Every letter, digit and function key of a full keyboard has a code.
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc)
        EXPECT_NE(sdl::KeyCodeFromScancode(sc), 0) << sc;
    // 0 stands for no key, so scancodes outside the table, negative or too large, must give it
    // rather than index past an end.
    EXPECT_EQ(sdl::KeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(sdl::KeyCodeFromScancode(-1), 0);
    EXPECT_EQ(sdl::KeyCodeFromScancode(100000), 0);
}

}  // namespace
