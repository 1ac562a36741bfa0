#pragma once
// A small game for the level and game-object tests: three levels whose
// callbacks are logged, fake sprites, maps and texts registered by class name,
// a fake mouse carried by the level record, a two-value game block, and the
// headless dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Random.h"
#include "engine/core/Stream.h"
#include "engine/platform/FileDialogs.h"
#include "engine/platform/headless/ScriptedFileDialogs.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"
#include "support/TempDir.h"

namespace level_test {

class TestSprite : public node {
    KEL_DECLARE_CLASS(TestSprite)
public:
    void Save(Stream& s) const override {
        s.WriteI32(displayList);
        s.WriteU32(priority);
        s.WriteU8(main);
        s.WriteU32(id);
        s.WriteI32(value);
        s.WriteObject(map);
    }
    void Load(Stream& s) override {
        s.ReadI32(&displayList) && s.ReadU32(&priority) && s.ReadU8(&main) && s.ReadU32(&id) && s.ReadI32(&value);
        s.ReadObject(&map, Stream::kBorrowed);
    }
    std::int32_t displayList = 0;
    std::uint32_t priority = 0;
    std::uint8_t main = 0;
    std::uint32_t id = 0;
    std::int32_t value = 0;
    node* map = nullptr;  // not owned
};

class TestMap : public node {
    KEL_DECLARE_CLASS(TestMap)
public:
    void Save(Stream& s) const override {
        s.WriteI32(priority);
        s.WriteU32(id);
    }
    void Load(Stream& s) override { s.ReadI32(&priority) && s.ReadU32(&id); }
    std::int32_t priority = 0;
    std::uint32_t id = 0;
};

class TestText : public node {
    KEL_DECLARE_CLASS(TestText)
public:
    void Save(Stream& s) const override { name.Save(s); }
    void Load(Stream& s) override { name.Load(s); }
    String name;
};

struct Globals {
    std::vector<std::string> log;
    std::int32_t mouse = 0;
    std::uint32_t gameVars[2] = {0, 0};
};
Globals& G();

class TestHooks : public LevelHooks {
public:
    const char* ClassName(LevelObjectKind kind) override;
    std::int32_t SpriteDisplayList(const node* s) override;
    std::uint32_t SpritePriority(const node* s) override;
    bool SpriteIsMainCharacter(const node* s) override;
    std::int32_t MapPriority(const node* m) override;
    void SetObjectId(LevelObjectKind kind, node* object, std::uint32_t id) override;
    node* CreateFpsVariable() override;
    bool IsFrameRateText(const node* variable) override;
    void SaveMouse(Stream& s) override { s.WriteI32(G().mouse); }
    std::unique_ptr<StagedState> StageMouse() override;
};

// Three levels: 1 "Opening", 2 "Menu", 3 "Main_Game". Starting level 3 builds
// a map and three sprites (the middle one the main character).
class LevelTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GameNode* Level(int number) { return FindLevelByNumber(number - 1); }
    // Requests the level and runs the switch.
    void GoTo(int number);
    std::string Path(const char* name) { return dir_ / name; }
    std::vector<unsigned char> FileBytes(const char* name) { return dir_.Read(name); }
    std::size_t SpriteCount();

    TempDir dir_;
    String savedStartup_;
    TestHooks hooks_;
    platform::ScriptedFileDialogs dialogs_;
};

}  // namespace level_test
