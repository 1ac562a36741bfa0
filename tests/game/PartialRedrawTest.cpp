// The back buffer puts back only what changed since its last frame. Every
// presented frame of every level, through its fade-in and then with the
// pointer moving over it (buttons lighting up, monsters walking, texts
// typing), must equal the frame the program shows when it draws every frame
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/frame/ApplicationGame.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/Surface.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/ScreenEffects.h"
#include "support/GameHarness.h"

namespace {

constexpr std::int32_t kLevels = 23;

std::uint64_t Hash(const platform::Surface* s) {
    if (!s) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (std::int32_t y = 0; y < s->Height(); ++y) {
        const std::uint32_t* row = s->Row(y);
        for (std::int32_t x = 0; x < s->Width(); ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

struct Shown {
    std::string level;
    std::int64_t frame;
    std::uint64_t hash;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) { *os << s.level << " frame " << s.frame << " hash " << s.hash; }

// Every picture presented while the levels first..last are visited in turn.
std::vector<Shown> Tour(bool partial, std::int32_t first, std::int32_t last) {
    struct Restore {
        ~Restore() { SetPartialRedraw(true); }
    } restore;
    SetPartialRedraw(partial);
    std::vector<Shown> shown;
    GameHarness game;
    EXPECT_TRUE(game.Start());
    if (!game.Started()) return shown;
    std::uint64_t presents = 0;
    auto look = [&] {
        if (game.Video().PresentCount() == presents) return;
        presents = game.Video().PresentCount();
        shown.push_back({game.CurrentLevelName(), game.FrameCount(), Hash(game.Picture())});
    };
    std::vector<std::int32_t> order{0};
    for (std::int32_t k = std::max(first, 1); k <= last; ++k) order.push_back(k);
    for (const std::int32_t k : order) {
        GameNode* level = FindLevelByNumber(k);
        if (!level) continue;
        const std::string name = level->name.str();
        if (k > 0) TheGame->RequestLevelChange(k);
        EXPECT_TRUE(game.RunUntil(
            [&] {
                look();
                // A network level waits for the other machine and shows nothing.
                return CurrentLevel == level && !TheApplicationGame->IsLevelChangePending() &&
                       (level->networkLevel || !AnyScreenEffectRunning());
            },
            400, name + " shown"));
        // The pointer crosses the screen and comes back, over whatever it
        // lights up on the way.
        for (int step = 0; step < 40; ++step) {
            const int t = step < 20 ? step : 39 - step;
            game.MoveMouseTo(40 + t * 48, 60 + t * 33);
            if (!game.RunFrames(1)) break;
            look();
        }
    }
    return shown;
}

struct Leg {
    std::int32_t first, last;
};

class PartialRedrawTest : public ::testing::TestWithParam<Leg> {};

TEST_P(PartialRedrawTest, EveryPresentedFrameEqualsTheFrameDrawnWhole) {
    const std::vector<Shown> whole = Tour(false, GetParam().first, GetParam().last);
    const std::vector<Shown> partial = Tour(true, GetParam().first, GetParam().last);
    ASSERT_GT(whole.size(), 100u);
    ASSERT_EQ(partial.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(partial[i], whole[i]) << "presented picture " << i << " of " << whole[i].level << ", frame "
                                        << whole[i].frame;
}

INSTANTIATE_TEST_SUITE_P(Legs, PartialRedrawTest,
                         ::testing::Values(Leg{0, 5}, Leg{6, 11}, Leg{12, 17}, Leg{18, kLevels - 1}),
                         [](const ::testing::TestParamInfo<Leg>& info) {
                             return "Levels" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });

}  // namespace
