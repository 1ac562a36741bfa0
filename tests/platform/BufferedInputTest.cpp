#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <set>

#include "engine/platform/BufferedInput.h"
#include "engine/platform/ScanCodes.h"
#include "engine/platform/sdl/ScancodeTable.h"

using namespace platform;

namespace {

PollResult ReadAll(QueuedDevice& d, std::vector<DeviceItem>* out) {
    DeviceItem items[kDeviceBufferSize];
    std::uint32_t n = 99;
    PollResult r = d.Read(items, kDeviceBufferSize, &n);
    out->assign(items, items + n);
    return r;
}

TEST(QueuedDeviceTest, FollowsAcquisitionAndFocusLikeAForegroundDevice) {
    QueuedDevice d;
    std::vector<DeviceItem> items;
    std::vector<bool> changes;
    d.SetAcquireListener([&](bool a) { changes.push_back(a); });

    d.Post(dik::A, kItemDown);  // not acquired: dropped
    EXPECT_EQ(ReadAll(d, &items), PollResult::NotAcquired);
    EXPECT_TRUE(items.empty());

    d.Acquire();
    d.Post(dik::A, kItemDown);
    d.Post(dik::A, 0);
    ASSERT_EQ(ReadAll(d, &items), PollResult::Ok);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].data, kItemDown);
    EXPECT_EQ(items[1].data, 0u);

    // Focus loss takes the device away: lost once, then not acquired; it
    // cannot be acquired again until the focus comes back.
    d.Post(dik::B, kItemDown);
    EXPECT_TRUE(d.IsDownNow(dik::B));
    d.SetFocus(false);
    EXPECT_FALSE(d.IsDownNow(dik::B));
    EXPECT_EQ(ReadAll(d, &items), PollResult::InputLost);
    EXPECT_EQ(ReadAll(d, &items), PollResult::NotAcquired);
    d.Acquire();
    EXPECT_FALSE(d.IsAcquired());
    d.SetFocus(true);
    d.Acquire();
    EXPECT_TRUE(d.IsAcquired());
    EXPECT_EQ(ReadAll(d, &items), PollResult::Ok);
    EXPECT_TRUE(items.empty());  // what came before the loss is gone
    d.Unacquire();
    EXPECT_EQ(ReadAll(d, &items), PollResult::NotAcquired);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST(QueuedDeviceTest, AFullBufferDropsLaterItemsButTheHeldStateFollowsThem) {
    QueuedDevice d;
    d.Acquire();
    for (std::uint32_t i = 0; i < kDeviceBufferSize; ++i) d.Post(dik::Z, (i % 2) ? 0 : kItemDown);
    d.Post(dik::Q, kItemDown);
    d.Post(dik::Q, 0);
    d.Post(dik::E, kItemDown);
    std::vector<DeviceItem> items;
    EXPECT_EQ(ReadAll(d, &items), PollResult::BufferOverflow);
    EXPECT_EQ(items.size(), kDeviceBufferSize);
    EXPECT_FALSE(d.IsDownNow(dik::Q));
    EXPECT_TRUE(d.IsDownNow(dik::E));
    EXPECT_EQ(ReadAll(d, &items), PollResult::Ok);
    EXPECT_TRUE(items.empty());
}

TEST(InputQueueTest, MouseItemsCarryOffsetsAndSignedDeltas) {
    InputQueue q;
    q.Mouse().Acquire();
    q.PushMouseMotion(-3, 0);  // no y item for a zero delta
    q.PushWheel(120);
    q.PushButton(2, true);
    q.PushButton(7, true);  // no such button
    std::vector<DeviceItem> items;
    ASSERT_EQ(ReadAll(q.Mouse(), &items), PollResult::Ok);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].offset, kMouseOffsetX);
    EXPECT_EQ(static_cast<std::int32_t>(items[0].data), -3);
    EXPECT_EQ(items[1].offset, kMouseOffsetWheel);
    EXPECT_EQ(items[2].offset, kMouseOffsetButton0 + 2);
    EXPECT_TRUE(q.Mouse().IsDownNow(kMouseOffsetButton0 + 2));
    q.SetFocus(false);
    EXPECT_EQ(ReadAll(q.Mouse(), &items), PollResult::InputLost);
}

TEST(ScancodeTableTest, CoversTheKeyboardWithOneCodePerKey) {
    std::set<std::int32_t> scancodes;
    for (std::size_t i = 0; i < sdl::kScancodeTableSize; ++i) {
        EXPECT_TRUE(scancodes.insert(sdl::kScancodeTable[i].scancode).second) << sdl::kScancodeTable[i].scancode;
        EXPECT_NE(sdl::kScancodeTable[i].keyCode, 0);
    }
    struct Case {
        SDL_Scancode sc;
        std::uint8_t code;
    };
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
    EXPECT_EQ(sdl::KeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(sdl::KeyCodeFromScancode(-1), 0);
    EXPECT_EQ(sdl::KeyCodeFromScancode(100000), 0);
}

}  // namespace
