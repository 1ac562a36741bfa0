// The opening show as the program plays it: the logo cards fade in, stay and
// fade out, the title goes up, the ten slides rise one by one and the last
// one stays; Space or Return leave for the menu at any moment, Esc quits.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Variable.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/ScreenEffects.h"
#include "engine/world/Sprite.h"
#include "support/GameHarness.h"
#include "support/Golden.h"

namespace {

namespace keys = platform::keys;

constexpr std::int32_t kOpeningMachine = 74;

// The controller's state, -1 once there is no controller.
std::int32_t ShowState(const GameHarness& game) { return game.MachineState("controller", kOpeningMachine); }

::testing::AssertionResult PictureMatches(const GameHarness& game, const std::string& name) {
    const platform::Surface* shown = game.Picture();
    if (!shown) return ::testing::AssertionFailure() << "nothing presented for " << name;
    return MatchesGolden(*shown, "opening/" + name);
}

TEST(OpeningTest, CardsFadeInAndOutThenTheSlidesRiseAndTheLastOneStays) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntilLevelShown("Opening"));
    // The opening is shown at once, without a fade-in.
    EXPECT_FALSE(AnyScreenEffectRunning());

    // The states in the order the show runs them, with the updates each
    // stays current; a hold lasts 181 updates, the update of entry included.
    const std::vector<std::int32_t> order = {7,  11, 13, 16, 19, 26, 28, 30, 2, 24, 5,  14, 17, 20, 21, 18,
                                             27, 29, 1,  4,  8,  0,  3,  6,  10, 25, 9, 12, 15, 22, 23};
    // Pictures of the steps worth seeing, some updates into each.
    struct Picture {
        std::string name;
        int after;
    };
    const std::map<std::int32_t, Picture> pictures = {
        {11, {"tyk_shown", 5}},          {28, {"tyk2_and_why_shown", 5}},
        {24, {"title_and_notice_shown", 1}}, {14, {"first_slide_rising", 200}},
        {17, {"first_slide", 5}},        {8, {"fifth_slide", 5}},
        {23, {"last_slide", 5}}};
    std::map<std::int32_t, std::int64_t> entered, stayed;
    std::int32_t state = ShowState(game);
    entered[state] = game.FrameCount();
    bool fadePictured = false;
    while (state != 23) {
        ASSERT_TRUE(game.RunFrames(1));
        const std::int32_t now = ShowState(game);
        ASSERT_NE(now, -1);
        // Halfway through its fade-in, the first card is half bright.
        if (now == 7 && !fadePictured && game.FrameCount() - entered[7] == 15) {
            EXPECT_TRUE(PictureMatches(game, "tyk_fading_in"));
            fadePictured = true;
        }
        if (now == state) continue;
        stayed[state] = game.FrameCount() - entered[state];
        entered[now] = game.FrameCount();
        state = now;
        if (auto p = pictures.find(state); p != pictures.end()) {
            ASSERT_TRUE(game.RunFrames(p->second.after));
            ASSERT_EQ(ShowState(game), state);
            EXPECT_TRUE(PictureMatches(game, p->second.name));
        }
        ASSERT_LT(game.FrameCount(), 10000) << "the show did not reach its last slide";
    }
    EXPECT_TRUE(fadePictured);
    std::vector<std::int32_t> seen;
    for (const std::int32_t s : order)
        if (entered.count(s)) seen.push_back(s);
    EXPECT_EQ(seen, order);
    for (const std::int32_t hold : {11, 19, 28, 24, 17, 21, 27, 1, 8, 3, 10, 9, 15}) EXPECT_EQ(stayed[hold], 181) << hold;
    // The joint fade-out waits for more than 60 updates.
    EXPECT_EQ(stayed[30], 61);
    // A slide rises 1.5 pixels an update from 770 until its top passes the
    // top of the screen.
    for (const std::int32_t rising : {14, 20, 18, 29, 4, 0, 6, 25, 12, 22}) EXPECT_EQ(stayed[rising], 514) << rising;

    // The cards are gone; the title and the slides that left keep going up.
    EXPECT_EQ(game.FindSprite("tyk"), nullptr);
    EXPECT_EQ(game.FindSprite("tyk2"), nullptr);
    EXPECT_EQ(game.FindSprite("why"), nullptr);
    EXPECT_EQ(game.FindSprite("zwcpright"), nullptr);
    ASSERT_NE(game.FindSprite("qv"), nullptr);
    EXPECT_LT(game.FindSprite("qv")->GetY(), -1000);
    EXPECT_LT(game.FindSprite("Slide9")->GetY(), -700);

    // The last slide stays until a key is pressed.
    const float lastY = game.FindSprite("Slide10")->GetY();
    ASSERT_TRUE(game.RunFrames(600));
    EXPECT_EQ(ShowState(game), 23);
    EXPECT_EQ(game.CurrentLevelName(), "Opening");
    EXPECT_FLOAT_EQ(game.FindSprite("Slide10")->GetY(), lastY);
    EXPECT_TRUE(PictureMatches(game, "last_slide"));
    ASSERT_TRUE(game.TapKey(keys::Space));
    EXPECT_TRUE(game.RunUntilLevelShown("Menu"));
}

// Space or Return, at the first frame or later, or both at once: one
// request for the menu, the music stopped, and no fade-out of the opening.
struct SkipCase {
    const char* name;
    std::vector<std::uint32_t> keys;
    int framesBefore;
};

class OpeningSkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(OpeningSkipTest, LeavesForTheMenuAtOnce) {
    const SkipCase& c = GetParam();
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntilLevelShown("Opening"));
    ASSERT_TRUE(game.RunFrames(c.framesBefore));
    game.Sounds().Clear();
    for (const std::uint32_t k : c.keys) game.PressKey(k);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_TRUE(TheApplicationGame->IsLevelChangePending());
    // The switch waits for no fade-out: the next pass starts the menu.
    EXPECT_FALSE(AnyScreenEffectRunning());
    EXPECT_EQ(game.Sounds().Played(), std::vector<std::string>{"stop:March"});
    for (const std::uint32_t k : c.keys) game.ReleaseKey(k);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(game.CurrentLevelName(), "Menu");
    // The menu then fades in over 50 frames.
    EXPECT_TRUE(AnyScreenEffectRunning());
    EXPECT_TRUE(game.RunUntilLevelShown("Menu", 60));
}

INSTANTIATE_TEST_SUITE_P(Keys, OpeningSkipTest,
                         ::testing::Values(SkipCase{"SpaceAtTheFirstFrame", {keys::Space}, 0},
                                           SkipCase{"ReturnDuringTheFirstCard", {keys::Return}, 40},
                                           SkipCase{"SpaceAndReturnTogether", {keys::Space, keys::Return}, 3}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return info.param.name; });

TEST(OpeningTest, EscEndsTheProgram) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntilLevelShown("Opening"));
    ASSERT_TRUE(game.TapKey(keys::Escape));
    EXPECT_FALSE(game.RunFrames(5));
    EXPECT_TRUE(game.Quit());
}

}  // namespace
