// A compiled level started as the program starts a game: a game file of that
// one level, embedded with its scene file and bitmaps; the engine's start-up
// with the game's callbacks; the main loop's switch to the level and its
// first frame: two maps, sprites on two display lists with priorities, texts
// before and after the sprites, a particle system and a screen text, drawn in
// the engine order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/FunctionTypes.h"
#include "engine/core/Variable.h"
#include "engine/frame/Application.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Image.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/headless/ScriptedFileDialogs.h"
#include "engine/world/GameFile.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Particle.h"
#include "engine/world/SceneFile.h"
#include "engine/world/SpriteData.h"
#include "support/Golden.h"
#include "support/ProgramServices.h"
#include "support/TempDir.h"
#include "tools/formats/GameFile.h"
#include "tools/formats/RecordIo.h"
#include "tools/formats/SceneFile.h"

namespace {

// The level: two maps, sprites on two display lists with priorities, texts
// before and after the sprites, a particle system and a screen text.
kelc::SceneFile MiniLevel() {
    kelc::SceneFile s;
    for (std::uint32_t index : {0u, 1u, 2u}) {
        kelc::SpriteDataEntry e;
        e.index = index;
        kelc::AnimationRecord a;
        kelc::FrameRecord f;
        f.bitmap = index == 0 ? "RED" : index == 1 ? "GREEN" : "BLUE";
        f.width = 12;
        f.height = 12;
        f.delay = 1;
        f.colorKey = 0x00FF00FF;
        f.useColorKey = 1;
        f.collisionRect = {0, 0, 11, 11};
        a.frames.push_back(f);
        e.animations.push_back(a);
        s.spriteData.push_back(e);
    }
    kelc::LevelHeader& h = s.header;
    h.worldWidth = 64;
    h.worldHeight = 48;
    h.viewWidth = 64;
    h.viewHeight = 48;
    h.scrollBox = {0, 0, 64, 48};
    kelc::MapRecord back;
    back.kind = kelc::kMasterMap;
    back.name = "back";
    back.bitmap = "BACK";
    s.maps.push_back(back);
    kelc::MapRecord panel;
    panel.kind = kelc::kStandardMap;
    panel.name = "panel";
    panel.bitmap = "PANEL";
    panel.priority = 1;
    panel.worldX = 24;
    panel.worldY = 24;
    panel.displayRectFixed = 0;
    panel.displayRect = {24, 24, 56, 40};
    panel.transparent = 1;
    panel.colorKey = 0x00FF00FF;
    s.maps.push_back(panel);
    auto sprite = [&](const char* name, const char* map, std::uint32_t data, std::uint32_t list, std::uint32_t prio,
                      float x, float y) {
        kelc::SpriteRecord r;
        r.name = name;
        r.map = map;
        r.spriteData = data;
        r.displayList = list;
        r.priority = prio;
        r.x = x;
        r.y = y;
        s.sprites.push_back(r);
    };
    // On the back map: blue (list 3) over red and green (list 0, green over red by priority).
    sprite("red", "back", 0, 0, 1, 4, 4);
    sprite("green", "back", 1, 0, 2, 10, 8);
    sprite("blue", "back", 2, 3, 0, 16, 2);
    // On the panel: red under the after-sprite text.
    sprite("panelred", "panel", 0, 0, 0, 2, 2);
    auto text = [&](const char* name, const char* map, bool after, std::array<std::int32_t, 4> frame,
                    std::uint32_t colour) {
        kelc::TextRecord t;
        t.name = name;
        t.hasMap = map ? 1 : 0;
        if (map) t.map = map;
        t.afterSprites = after ? 1 : 0;
        t.frame = frame;
        t.border = 1;
        t.borderColor = colour;
        t.stringValue = "";
        s.texts.push_back(t);
    };
    text("before", "back", false, {6, 6, 20, 20}, 0x0000FFFF);
    text("after", "panel", true, {0, 0, 10, 10}, 0x00FFFF00);
    text("screen", nullptr, false, {40, 2, 62, 12}, 0x00FFFFFF);
    kelc::ParticleSystemRecord p;
    p.particleCount = 1;
    p.initFunction = 1;
    p.updateFunction = 2;
    p.name = "sparks";
    p.map = "back";
    p.x = 40;
    p.y = 30;
    s.particleSystems.push_back(p);
    return s;
}

// The game: its resources and its callbacks.
namespace mini_game {

std::vector<std::pair<std::string, std::string>> resources;

void Embed(const char* type, const char* name, const std::vector<std::uint8_t>& bytes) {
    platform::RegisterResource(type, name, bytes);
    resources.emplace_back(type, name);
}

// A bitmap of one colour with an optional square of another, as a BMP file's bytes.
void EmbedBitmap(const TempDir& dir, const char* name, int w, int h, std::uint32_t colour,
                 const Rect* square = nullptr, std::uint32_t squareColour = 0) {
    platform::Surface s(w, h);
    s.Fill(platform::PixelFromColorref(colour));
    if (square) s.FillRect(*square, platform::PixelFromColorref(squareColour));
    ASSERT_TRUE(platform::WriteBitmapFile(s, dir / name));
    const std::vector<unsigned char> bytes = dir.Read(name);
    Embed("BITMAP", name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void OpenGameFile() { OpenGameFileStream("MINIGAME"); }
void ReadGameHeader() { ReadDisplaySettings(); }
void RegisterFunctionTables() {
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(3);
    BehaviorFunctionTable[0] = [](node*) {};
    BehaviorFunctionTable[1] = [](node* owner) {
        // The particle system's init: a red dot that lives long, standing still.
        Particle* p = ParticleFromOwner(owner);
        p->SetColors(0x000000FF, 0x000000FF);
        p->SetLife(100);
        p->SetSpeed(0);
        p->SetSize(2);
    };
    BehaviorFunctionTable[2] = [](node*) {};
    BehaviorFunctionLastIndex = 2;
    // The level reads its sprite graphics, then the rest of its scene.
    LevelCallbackTable = AllocateFunctionTable<LevelCallback>(2);
    LevelCallbackTable[0] = &ReadSpriteData;
    LevelCallbackTable[1] = &ReadScene;
    ReadDefinitionTables();
}
void LoadGameDefinition() { ReadGameLevels(); }

}  // namespace mini_game

class CompiledLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUORVEL_LOCK_DIR", dir.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::unsetenv("QUORVEL_WINDOWED");
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        platform::SetClock(&clock);
        savedSlots = GameCallbacks;
        GameCallbacks = GameCallbackSlots{};
        GameCallbacks.OpenGameFile = &mini_game::OpenGameFile;
        GameCallbacks.ReadGameHeader = &mini_game::ReadGameHeader;
        GameCallbacks.RegisterFunctionTables = &mini_game::RegisterFunctionTables;
        GameCallbacks.LoadGameDefinition = &mini_game::LoadGameDefinition;

        kelc::GameFile game;
        game.displayWidth = 64;
        game.displayHeight = 48;
        game.bitsPerPixel = 32;
        game.windowed = 1;
        kelc::LevelRecord level;
        level.number = 1;
        level.name = "Mini";
        level.callbacks = {0, 1, -1, -1};
        level.scene = "MINI";
        game.levels.push_back(level);
        kelc::RecordBytes gameBytes;
        kelc::TransferGameFile(gameBytes, game);
        mini_game::Embed("RCDATA", "MINIGAME", gameBytes.Data());
        mini_game::EmbedBitmap(dir, "BACK", 64, 48, 0x00202020);
        const Rect panelSquare{8, 4, 24, 12};
        mini_game::EmbedBitmap(dir, "PANEL", 32, 16, 0x00404040, &panelSquare, 0x00FF00FF);
        // The sprites' images, each with a keyed corner.
        const Rect corner{0, 0, 3, 3};
        mini_game::EmbedBitmap(dir, "RED", 12, 12, 0x000000FF, &corner, 0x00FF00FF);
        mini_game::EmbedBitmap(dir, "GREEN", 12, 12, 0x0000FF00, &corner, 0x00FF00FF);
        mini_game::EmbedBitmap(dir, "BLUE", 12, 12, 0x00FF0000, &corner, 0x00FF00FF);
    }
    // The program started on the scene, through the main loop's switch to
    // the level and its first frame.
    void Start(kelc::SceneFile scene) {
        kelc::RecordBytes sceneBytes;
        kelc::TransferSceneFile(sceneBytes, scene);
        mini_game::Embed("RCDATA", "MINI", sceneBytes.Data());
        int exitCode = -1;
        started = StartApplication({}, &exitCode);
        ASSERT_TRUE(started) << "start-up ended with " << exitCode;
        ASSERT_TRUE(TheApplicationGame->IsLevelChangePending());
        bool ranFrame = false;
        ASSERT_TRUE(RunMainLoopPass(&ranFrame));
        EXPECT_TRUE(ranFrame);
        ASSERT_NE(CurrentLevel, nullptr);
    }
    void TearDown() override {
        if (started) ShutdownApplication();
        GameCallbacks = savedSlots;
        for (const auto& [type, name] : mini_game::resources) platform::UnregisterResource(type.c_str(), name.c_str());
        mini_game::resources.clear();
        platform::SetClock(nullptr);
        platform::SetVideoDevice(nullptr);
        ::unsetenv("QUORVEL_LOCK_DIR");
    }

    TempDir dir;
    platform::FakeClock clock{1000};
    ProgramServices services;
    GameCallbackSlots savedSlots;
    bool started = false;
};

TEST_F(CompiledLevelTest, ItsFirstFrameDrawsInTheEngineOrder) {
    ASSERT_NO_FATAL_FAILURE(Start(MiniLevel()));
    ASSERT_EQ(CurrentLevel->maps.GetCount(), 2u);
    ASSERT_NE(BackSurface, nullptr);
    EXPECT_TRUE(MatchesGolden(*BackSurface, "frame_mini_level"));
}

// A number text whose integer-display flag is off (the flag follows the value
// in the scene) shows its decimals, and the level's save loads back as the
// same bytes (a text made before the flag was set held "2", a text its save
// cannot give back, and the game refused its own save).
TEST_F(CompiledLevelTest, ANumberTextWithoutIntegerDisplaySavesAndLoadsBack) {
    kelc::SceneFile scene = MiniLevel();
    kelc::TextRecord count;
    count.name = "count";
    count.frame = {2, 30, 40, 46};
    count.valueIsString = 0;
    count.numberValue = 2;
    count.integerDisplay = 0;
    scene.texts.push_back(count);
    platform::ScriptedFileDialogs dialogs;
    platform::SetFileDialogs(&dialogs);
    ASSERT_NO_FATAL_FAILURE(Start(scene));
    const Variable* shown = FindVariable("count");
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetText(), "2.000000");

    // Each pass carries out its requests, then runs a frame: the save after
    // the load's frame must be the one after the first save's frame.
    const std::string first = dir / "first.sav", next = dir / "next.sav", again = dir / "again.sav";
    TheGame->SetSaveRequest(first.c_str());
    ASSERT_TRUE(RunMainLoopPass());
    TheGame->SetSaveRequest(next.c_str());
    ASSERT_TRUE(RunMainLoopPass());
    dialogs.Answer(first);
    TheGame->RequestLoad();
    ASSERT_TRUE(RunMainLoopPass());
    TheGame->SetSaveRequest(again.c_str());
    ASSERT_TRUE(RunMainLoopPass());
    platform::SetFileDialogs(nullptr);
    EXPECT_TRUE(dialogs.Errors().empty()) << dialogs.Errors().front().second;
    const auto a = dir.Read("next.sav"), b = dir.Read("again.sav");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << a.size() << " bytes saved, " << b.size() << " after the load";
}

}  // namespace
