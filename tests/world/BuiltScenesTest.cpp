// Every level the content build made starts its whole scene through the
// engine's readers: the sprite graphics, then the level block, read exactly to
// the file's end, with the maps, sprites and texts the level is made of, and
// the level runs a frame that shows its content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/Frame.h"
#include "engine/platform/Image.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/ResourcePack.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/KelGame.h"
#include "engine/world/SceneFile.h"
#include "engine/world/SpriteData.h"
#include "support/BuiltContent.h"
#include "support/Golden.h"
#include "support/LevelWorld.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(BuiltScenesTest, EveryLevelReadsItsWholeSceneToTheEnd) {
    const std::string dir = std::string(QUORVEL_CONTENT_DIR) + "/scenes";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the build made no scenes";
    // The built bitmaps, as the executable embeds them.
    const std::vector<const BuiltResource*> bitmaps = RegisterBuiltContent({"BITMAP"});
    level_world::Installed world(1024, 768);
    platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
    KelGame game;
    game.changePending = 0;
    TheGame = &game;
    int levels = 0;
    std::uint32_t sprites = 0, maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = ReadFile(entry.path().string());
        GameNode level;
        level.sceneFileName = name.c_str();
        CurrentLevel = &level;
        auto stream = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ReadSpriteDataBlock(*stream, name.c_str(), &level);
        ReadSceneBlock(*stream, name.c_str(), &level);
        EXPECT_TRUE(stream->AtEnd()) << stream->Remaining() << " bytes left";
        EXPECT_EQ(level.maps.GetCount(), 1u);
        EXPECT_EQ(level.GetNominalFrameRate(), 60u);
        EXPECT_TRUE(level.GetEscapeQuits());
        // And it runs a frame over the level as read.
        RegisterTextsWithMaps();
        RunFrame();
        // One golden picture per level: what its content shows on its first
        // frame (QUORVEL_UPDATE_GOLDEN=1 rewrites them after a content change).
        ASSERT_NE(BackSurface, nullptr);
        EXPECT_TRUE(MatchesGolden(*BackSurface, "levels/" + name));
        for (std::int32_t k = 0; k < kDisplayListCount; ++k) sprites += level.DisplayList(k).GetCount();
        maps += level.maps.GetCount();
        ++levels;
        delete TheCursor;
        level.ClearContents();
        CurrentLevel = nullptr;
    }
    EXPECT_EQ(levels, 23);
    EXPECT_EQ(maps, 23u);
    EXPECT_GT(sprites, 0u);
    TheGame = nullptr;
    UnregisterBuiltContent(bitmaps);
}

}  // namespace
