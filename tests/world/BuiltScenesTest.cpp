// Every level the content build made, started as the program starts it: a
// fresh start-up asks for the level, and the main loop's first pass switches
// to it (the game's callbacks read its whole scene through the engine's
// readers) and runs its first frame. The level then holds every record of
// its scene file, each map its texts, and the first frame shows its content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/frame/display/Display.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "support/BuiltGame.h"
#include "support/Golden.h"
#include "support/LevelTexts.h"
#include "tools/formats/SceneFileCodec.h"

namespace {

constexpr std::int32_t kLevels = 23;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t SpriteCount(GameNode& level) {
    std::uint32_t n = 0;
    for (std::int32_t k = 0; k < kDisplayListCount; ++k) n += level.DisplayList(k).GetCount();
    return n;
}

class BuiltScenesTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(BuiltScenesTest, EachLevelStartsItsWholeSceneAndDrawsItsFirstFrame) {
    BuiltGame built;
    ASSERT_TRUE(built.Start());
    ASSERT_EQ(LevelList.GetCount(), static_cast<std::uint32_t>(kLevels));
    const std::int32_t k = GetParam();
    GameNode* level = FindLevelByNumber(k);
    ASSERT_NE(level, nullptr);
    // The build names each scene file after its level, in upper case.
    std::string resource = level->sceneFileName.str();
    std::transform(resource.begin(), resource.end(), resource.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    SCOPED_TRACE(resource);
    kelc::SceneFile scene;
    std::string error;
    const std::vector<std::uint8_t> bytes = ReadFile(std::string(QUORVEL_CONTENT_DIR) + "/scenes/" + resource);
    ASSERT_TRUE(kelc::DecodeSceneFile(bytes.data(), bytes.size(), &scene, &error)) << error;

    // The opening is pending from the start-up; the level asked for instead
    // is the first the main loop switches to.
    if (k > 0) TheGame->RequestLevelChange(k);
    built.RunPass();
    ASSERT_EQ(CurrentLevel, level);
    EXPECT_TRUE(built.video->MessageBoxes().empty()) << built.video->MessageBoxes().front().text;
    EXPECT_EQ(level->GetNominalFrameRate(), 60u);
    EXPECT_TRUE(level->GetEscapeQuits());
    // Every record of the scene file is in the level: none was left unread.
    EXPECT_EQ(level->maps.GetCount(), scene.maps.size());
    EXPECT_EQ(level->maps.GetCount(), 1u);
    EXPECT_EQ(SpriteCount(*level), scene.sprites.size());
    // The texts and plain variables, and the level's own frame-rate text.
    EXPECT_EQ(level->variables.GetCount(), scene.texts.size() + scene.variables.size() + 1);
    EXPECT_EQ(level->particleSystems.GetCount(), scene.particleSystems.size());
    ExpectMapsHoldTheirTexts(*level);
    // The first frame, as the level's golden picture (QUORVEL_UPDATE_GOLDEN=1
    // rewrites them after a content change). A network level without a
    // session waits for its players and draws nothing.
    if (level->networkLevel) return;
    ASSERT_NE(BackSurface, nullptr);
    EXPECT_TRUE(MatchesGolden(*BackSurface, "levels/" + resource));
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltScenesTest, ::testing::Range(0, kLevels),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
