// The real game started headless as the program starts it, over everything
// the content build made; each of the 23 levels is requested in turn by
// index and the main loop's switch and frames run until its fade-in is over,
// when the presented picture is kept as that level's golden image (the
// network level, without a session, waits for its players instead). Every
// level's texts are then on their maps and show their whole text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Variable.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "support/GameHarness.h"
#include "support/Golden.h"
#include "support/LevelTexts.h"
#include "tools/kelc/SceneSource.h"
#include "tools/kelc/TextFrames.h"

namespace {

constexpr std::int32_t kLevels = 23;

std::size_t VisibleCharacters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); }));
}

// The started level's texts as the level switch leaves them: on their maps,
// and each (hidden ones too, for when the game shows them) laying out the
// whole of its display text in its frame, with the line height by which the
// content compiler holds its frame.
void ExpectTextsOnTheirMapsAndWhole(GameNode& level) {
    ExpectMapsHoldTheirTexts(level);
    kelc::Diagnostics diag;
    const kelc::SceneSource source =
        kelc::ReadSceneSource(std::string(QUORVEL_SOURCE_DIR) + "/content/levels/" + level.name.str() + ".yaml", diag);
    ASSERT_FALSE(diag.HasErrors()) << diag.Text();
    for (Variable* v : LevelTexts(level)) {
        if (v->displayType == NotAText) continue;
        for (const kelc::TextRecord& t : source.scene.texts)
            if (t.name == v->GetName())
                EXPECT_EQ(kelc::TextLineHeight(t), v->charExtents[static_cast<unsigned char>('x')].cy + v->lineSpacing)
                    << "the line height of text \"" << t.name << "\"";
        const std::string shown = v->GetText();
        std::string placed;
        for (const Variable::PlacedCharacter& p : v->PlaceCharacters()) placed.push_back(p.c);
        EXPECT_EQ(VisibleCharacters(placed), VisibleCharacters(shown))
            << "text \"" << v->GetName() << "\" shows \"" << placed << "\" of \"" << shown << "\" ("
            << v->linesPerPage << " lines in its frame " << v->frame.left << "," << v->frame.top << ","
            << v->frame.right << "," << v->frame.bottom << ")";
    }
}

// A stretch of the tour: the levels first..last, by index.
struct Leg {
    std::int32_t first, last;
};

class LevelTourTest : public ::testing::TestWithParam<Leg> {
protected:
    GameHarness game;
};

TEST_P(LevelTourTest, EachLevelFadesInAndShowsItsContent) {
    const Leg leg = GetParam();
    ASSERT_TRUE(game.Start());
    ASSERT_NE(TheGame, nullptr);
    ASSERT_EQ(LevelList.GetCount(), static_cast<std::uint32_t>(kLevels));
    platform::HeadlessVideo* video = &game.Video();
    EXPECT_TRUE(video->HasMainWindow());

    // The opening level is pending from the start-up and comes first; the
    // leg's levels are then asked for in turn.
    std::vector<std::int32_t> order;
    if (leg.first > 0) order.push_back(0);
    for (std::int32_t k = leg.first; k <= leg.last; ++k) order.push_back(k);
    for (const std::int32_t k : order) {
        GameNode* level = FindLevelByNumber(k);
        ASSERT_NE(level, nullptr);
        const std::string name = level->name.str();
        SCOPED_TRACE(name);
        if (k > 0) TheGame->RequestLevelChange(k);
        ASSERT_TRUE(TheApplicationGame->IsLevelChangePending());
        const std::uint64_t presentsBefore = video->PresentCount();
        ASSERT_TRUE(game.RunUntilLevelShown(name));
        // The scene read at the start says whether the level is played over
        // the network.
        if (level->networkLevel) {
            // Without a session its frames wait for the players (each pass
            // gives up the exchange after its timeout) and show nothing, so
            // there is no faded-in picture to keep.
            const std::uint64_t waiting = video->PresentCount();
            ASSERT_TRUE(game.RunFrames(3));
            EXPECT_EQ(video->PresentCount(), waiting);
            EXPECT_EQ(CurrentLevel, level);
            ExpectTextsOnTheirMapsAndWhole(*level);
            continue;
        }
        if (k < leg.first) continue;
        ExpectTextsOnTheirMapsAndWhole(*level);
        EXPECT_GT(video->PresentCount(), presentsBefore);
        EXPECT_TRUE(video->MessageBoxes().empty()) << video->MessageBoxes().front().text;
        const platform::Surface* shown = video->LastPresentedImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(MatchesGolden(*shown, "tour/" + name));
    }
}

// All 23 levels in four legs, each from a fresh start-up, so that they can
// run side by side.
INSTANTIATE_TEST_SUITE_P(Legs, LevelTourTest,
                         ::testing::Values(Leg{0, 5}, Leg{6, 11}, Leg{12, 17}, Leg{18, kLevels - 1}),
                         [](const ::testing::TestParamInfo<Leg>& info) {
                             return "Levels" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });

}  // namespace
