// A click from the event pump to what the game reads in that frame: the
// pump's sink posts to the system devices, the frame's polls turn the items
// into button records and the cursor position, and the engine cursor
// follows; in the next frame the press is over.
#include <gtest/gtest.h>

#include "engine/frame/input/InputDevices.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/BufferedInput.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/CursorWorld.h"
#include "engine/world/KelCursor.h"
#include "tests/frame/input/InputTestSupport.h"

namespace {

class NoSprites : public CursorWorld {
public:
    NoSprites() { SetCursorWorld(this); }
    ~NoSprites() override { SetCursorWorld(nullptr); }
    node* CreateCursorSprite(const CursorSpriteRequest&) override { return nullptr; }
    float ViewportX() override { return 0; }
    float ViewportY() override { return 0; }
    std::int32_t ViewWidth() override { return 1024; }
    std::int32_t ViewHeight() override { return 768; }
};

TEST(OneClickTest, AClickReachesTheButtonRecordsAndTheCursorInOneFrame) {
    FakeInputHost host;
    NoSprites world;
    OpenInputDevices(Rect{0, 0, 1024, 768});
    ASSERT_NE(TheMouse, nullptr);
    ASSERT_NE(TheKeyboard, nullptr);
    KelCursor cursor;
    cursor.CreateSprite(1000, 0, 0, 0);
    cursor.SetPosition(512, 384, false);  // puts the mouse at the cursor
    EXPECT_EQ(TheMouse->x, 512);

    platform::SystemInput().PushMouseMotion(-12, 30);
    platform::SystemInput().PushButton(0, true);
    MouseEvent mouseEvents[kFrameEventCapacity];
    KeyEvent keyEvents[kFrameEventCapacity];
    EXPECT_EQ(TheMouse->Poll(mouseEvents), 3u);
    EXPECT_EQ(TheKeyboard->Poll(keyEvents), 0u);
    cursor.FollowMouse();
    EXPECT_TRUE(TheMouse->WasButtonPressed(0));
    EXPECT_EQ(TheMouse->GetWorldX(), 500);
    EXPECT_EQ(TheMouse->GetWorldY(), 414);
    EXPECT_EQ(cursor.x, 500u);
    EXPECT_EQ(cursor.y, 414u);

    platform::SystemInput().PushButton(0, false);
    TheMouse->Poll(mouseEvents);
    EXPECT_FALSE(TheMouse->WasButtonPressed(0));
    EXPECT_TRUE(TheMouse->NoButtonDown());

    // Losing the focus drops what is held; the frame's release of the devices
    // and their acquisition again go through the opened devices.
    platform::SystemInput().PushKey(platform::keys::Space, true);
    TheKeyboard->Poll(keyEvents);
    EXPECT_TRUE(TheKeyboard->IsKeyDown(platform::keys::Space));
    platform::SystemInput().SetFocus(false);
    TheKeyboard->Poll(keyEvents);
    EXPECT_TRUE(TheKeyboard->NoKeyDown());
    CloseInputDevices();
    EXPECT_EQ(TheMouse, nullptr);
    EXPECT_EQ(TheKeyboard, nullptr);
}

}  // namespace
