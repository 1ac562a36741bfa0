// Every level the content build made, started as the program starts it: a
// fresh start-up asks for the level, and the main loop's first pass switches
// to it (the game's callbacks read its whole scene through the engine's
// readers) and runs its first frame. The level then holds every record of
// its scene file, each map its texts, and the first frame shows its content.
#include <gtest/gtest.h>

#include <string>

#include "engine/frame/display/Display.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "support/BuiltContent.h"
#include "support/GameHarness.h"
#include "support/Golden.h"
#include "support/LevelTexts.h"
#include "support/ProgramServices.h"
#include "tools/formats/SceneFileCodec.h"
#include "tools/kelc/ContentBuild.h"

namespace {

constexpr std::int32_t kLevels = 23;

std::uint32_t SpriteCount(GameNode& level) {
    std::uint32_t n = 0;
    for (std::int32_t k = 0; k < kDisplayListCount; ++k) n += level.DisplayList(k).GetCount();
    return n;
}

// The scene file the build made for a level.
const BuiltResource* BuiltScene(const std::string& level) {
    const std::string name = kelc::SceneResourceName(level);
    for (const BuiltResource& r : BuiltContent())
        if (r.type == "RCDATA" && r.name == name) return &r;
    return nullptr;
}

class BuiltScenesTest : public ::testing::TestWithParam<std::int32_t> {
protected:
    // The program's game object, whatever a test before left, before the
    // harness installs the game's callbacks.
    ProgramServices services;
    GameHarness game;
};

TEST_P(BuiltScenesTest, EachLevelStartsItsWholeSceneAndDrawsItsFirstFrame) {
    ASSERT_TRUE(game.Start());
    ASSERT_EQ(LevelList.GetCount(), static_cast<std::uint32_t>(kLevels));
    const std::int32_t k = GetParam();
    GameNode* level = FindLevelByNumber(k);
    ASSERT_NE(level, nullptr);
    const std::string name = level->name.str();
    SCOPED_TRACE(name);
    const BuiltResource* built = BuiltScene(level->sceneFileName.str());
    ASSERT_NE(built, nullptr);
    kelc::SceneFile scene;
    std::string error;
    ASSERT_TRUE(kelc::DecodeSceneFile(built->bytes.data(), built->bytes.size(), &scene, &error)) << error;

    // The opening is pending from the start-up; the level asked for instead
    // is the first the main loop switches to.
    if (k > 0) TheGame->RequestLevelChange(k);
    ASSERT_TRUE(game.RunPass());
    ASSERT_EQ(CurrentLevel, level);
    EXPECT_TRUE(game.Video().MessageBoxes().empty()) << game.Video().MessageBoxes().front().text;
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
    EXPECT_TRUE(MatchesGolden(*BackSurface, "levels/" + kelc::SceneResourceName(level->sceneFileName.str())));
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltScenesTest, ::testing::Range(0, kLevels),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
